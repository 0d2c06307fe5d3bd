#pragma once
// A soft patch laid on the ground under or ahead of a bike, drawn by a MeshRenderer on the same
// object: the shade under it where no shadow map draws its shadow (it keeps the bike planted on
// the road and shows its height in a jump), or the pool of its headlight after dark.

#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/layers.h"

namespace engine {
class GameObject;
class MeshRenderer;
}  // namespace engine

namespace content {

class GroundPatch : public engine::Cloneable<GroundPatch> {
public:
    /// The object the patch follows; empty hides the patch.
    engine::Ref<engine::GameObject> target;
    /// Surfaces the patch lies on.
    engine::LayerMask ground = engine::kAllLayers;
    /// Height above the ground (m) at which the patch has faded out.
    float fade_height = 4;
    /// Strength (the material's alpha) under a grounded target, 0 … 1.
    float strength = 0.55f;
    /// Metres ahead of the target along its heading.
    float ahead = 0;
    /// Shown only where no shadow map draws the target's shadow (a stand-in for it).
    bool only_without_shadow_map = true;

    void LateUpdate() override;
    std::string_view type_name() const override { return "GroundPatch"; }
};

}  // namespace content
