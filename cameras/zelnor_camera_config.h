#pragma once
// On each bike: the anchor points the race camera rig frames it by, so a new target bike needs
// no scene change.

#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace cameras {

class Zelnor_Camera_Config : public engine::Cloneable<Zelnor_Camera_Config> {
public:
    /// Look-at and orbit centre of the chase views; may be empty (the bike root is used).
    engine::Ref<engine::GameObject> defaultCamPoint;
    /// Point the panning pivot follows; may be empty (the bike root is used).
    engine::Ref<engine::GameObject> camPanner;
    /// Driver-view anchor near the rider's head; may be empty (no driver view).
    engine::Ref<engine::GameObject> internalCamPoint;
    /// Where world-space labels above the bike sit; not used by the camera.
    engine::Ref<engine::GameObject> canvas3DPoint;
    /// The camera's local offset from `internalCamPoint` in the driver view, m.
    engine::Vec3 camPosOffset;

    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "Zelnor_Camera_Config"; }
};

}  // namespace cameras
