/*
 * Feeds the animator its look-at and right-hand targets, using the reference taken in Start.
 * Without an animator the pass does nothing.
 */
#include "hud/ik_check.h"

#include "engine/animation/animator.h"
#include "engine/scene/world.h"

namespace hud {

using engine::IKGoal;

void IK_Check::Start() {
    animator = game_object().GetComponent<engine::Animator>();
}

void IK_Check::OnAnimatorIK(engine::Animator&) {
    engine::Animator* a = animator.get();
    if (!a)
        return;
    // Weights are set to 0 explicitly, so that values from an earlier active pass do not stay in
    // force.
    if (!ikActive) {
        a->SetIKPositionWeight(IKGoal::kRightHand, 0);
        a->SetIKRotationWeight(IKGoal::kRightHand, 0);
        a->SetLookAtWeight(0);
        return;
    }
    // Each target is handled by itself; an empty one leaves its weights untouched in this pass.
    if (lookObj) {
        a->SetLookAtWeight(1);
        a->SetLookAtPosition(lookObj->transform().position());
    }
    if (rightHandObj) {
        const engine::Transform& t = rightHandObj->transform();
        a->SetIKPositionWeight(IKGoal::kRightHand, 1);
        a->SetIKRotationWeight(IKGoal::kRightHand, 1);
        a->SetIKPosition(IKGoal::kRightHand, t.position());
        a->SetIKRotation(IKGoal::kRightHand, t.rotation());
    }
}

void IK_Check::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(animator);
    remap.Apply(lookObj);
    remap.Apply(rightHandObj);
}

}  // namespace hud
