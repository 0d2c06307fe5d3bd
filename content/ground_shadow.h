#pragma once
// A soft dark patch on the ground under a bike, for quality levels without a shadow map: it
// keeps the bike planted on the road and shows its height in a jump. Drawn by a MeshRenderer on
// the same object; hidden wherever the sun's shadow map draws the bike's real shadow.

#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/layers.h"

namespace engine {
class GameObject;
class MeshRenderer;
}  // namespace engine

namespace content {

class GroundShadow : public engine::Cloneable<GroundShadow> {
public:
    /// The object whose shadow this is; empty hides the patch.
    engine::Ref<engine::GameObject> target;
    /// Surfaces the patch lies on.
    engine::LayerMask ground = engine::kAllLayers;
    /// Height above the ground (m) at which the patch has faded out.
    float fade_height = 4;
    /// Strength straight under a grounded target, 0 … 1.
    float strength = 0.55f;

    void LateUpdate() override;
    std::string_view type_name() const override { return "GroundShadow"; }
};

}  // namespace content
