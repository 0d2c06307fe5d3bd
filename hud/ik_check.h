#pragma once
// Points the rider's head at `lookObj` and the right hand at `rightHandObj` in each IK pass of
// the animator on the same object; with `ikActive` off both hints are released.

#include <string_view>

#include "engine/animation/animator_ik_receiver.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace engine {
class Animator;
}

namespace hud {

class IK_Check : public engine::Cloneable<IK_Check>, public engine::AnimatorIKReceiver {
public:
    /// The animator on this object, taken at start.
    engine::Ref<engine::Animator> animator;
    /// The hints are applied.
    bool ikActive = false;
    /// Point the head looks at; may be empty (the head is left alone).
    engine::Ref<engine::GameObject> lookObj;
    /// Target of the right hand; may be empty (the hand is left alone).
    engine::Ref<engine::GameObject> rightHandObj;

    void Start() override;
    void OnAnimatorIK(engine::Animator& a) override;
    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "IK_Check"; }
};

}  // namespace hud
