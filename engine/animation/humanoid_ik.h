#pragma once
// Inverse kinematics on a HumanoidRig: goals for both hands and feet (world position and
// rotation, each with a weight) solved by analytic two-bone IK in a bend plane, and a head
// look-at with a weight, body and head shares and turn limits. The animator owns one and solves
// it after its pose is applied and its IK hooks have set the goals.

#include <array>

#include "engine/core/math.h"

namespace engine {

class HumanoidRig;
class Transform;

enum class IKGoal { kLeftFoot, kRightFoot, kLeftHand, kRightHand };
/// Bend hints of the middle joints, one per goal in the same order.
enum class IKHint { kLeftKnee, kRightKnee, kLeftElbow, kRightElbow };

class HumanoidIK {
public:
    struct Goal {
        Vec3 position;              // world
        Quat rotation;              // world rotation of the hand or foot bone
        float position_weight = 0;  // 0 … 1
        float rotation_weight = 0;  // 0 … 1
        Vec3 hint;                  // world point the middle joint bends towards
        float hint_weight = 0;      // 0: bend as the rig's natural direction from the animated pose
    };
    struct LookAt {
        Vec3 position;          // world point to look at
        float weight = 0;       // 0 … 1, overall
        float body_weight = 0;  // 0 … 1, share the chest turns (up to the rig's body limit)
        float head_weight = 1;  // 0 … 1, share the head turns (up to the rig's head limit)
    };

    Goal& goal(IKGoal g) { return goals_[static_cast<int>(g)]; }
    const Goal& goal(IKGoal g) const { return goals_[static_cast<int>(g)]; }
    LookAt& look_at() { return look_at_; }
    const LookAt& look_at() const { return look_at_; }
    /// Any goal or the look-at has a weight above 0.
    bool active() const;

    /// Moves the rig's bones towards the goals; missing bones skip their chain.
    void Solve(HumanoidRig& rig) const;

    /// Rotates `upper` and `middle` so `end` reaches `target` (or, out of reach, so the chain
    /// points straight at it), bending in the plane towards `pole`. World space; bones of unit
    /// scale.
    static void SolveTwoBone(Transform& upper, Transform& middle, Transform& end, Vec3 target,
                             Vec3 pole);

private:
    void SolveLimb(HumanoidRig& rig, IKGoal g) const;
    void SolveLookAt(HumanoidRig& rig) const;

    std::array<Goal, 4> goals_;
    LookAt look_at_;
};

}  // namespace engine
