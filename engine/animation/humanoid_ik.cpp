/*
 * Bends a humanoid's limbs and turns its chest and head towards weighted goals, working on the
 * pose the bones hold when Solve is called. Bones are only rotated, in world space, and never
 * moved directly. Each step reads the transforms again after the step before it, since turning a
 * bone carries its children along. The order chest, head, limbs therefore matters, as does upper
 * before middle within a limb.
 */
#include "engine/animation/humanoid_ik.h"

#include <algorithm>

#include "engine/animation/humanoid_rig.h"
#include "engine/scene/game_object.h"

namespace engine {

namespace {

// The chain's bones from the root outwards; `arm` chooses between the rig's elbow and knee bend
// directions.
struct Limb {
    HumanBone upper, middle, end;
    bool arm;
};

Limb LimbOf(IKGoal g) {
    switch (g) {
        case IKGoal::kLeftFoot:
            return {HumanBone::kLeftUpperLeg, HumanBone::kLeftLowerLeg, HumanBone::kLeftFoot,
                    false};
        case IKGoal::kRightFoot:
            return {HumanBone::kRightUpperLeg, HumanBone::kRightLowerLeg, HumanBone::kRightFoot,
                    false};
        case IKGoal::kLeftHand:
            return {HumanBone::kLeftUpperArm, HumanBone::kLeftLowerArm, HumanBone::kLeftHand, true};
        case IKGoal::kRightHand:
            return {HumanBone::kRightUpperArm, HumanBone::kRightLowerArm, HumanBone::kRightHand,
                    true};
    }
    return {};
}

/// Any unit vector perpendicular to `v`.
Vec3 Perpendicular(Vec3 v) {
    // Expects a unit vector. Close to vertical, the cross product with up would shrink towards
    // zero, so the right axis takes over.
    Vec3 p = Cross(std::fabs(v.y) < 0.9f ? Vec3::Up() : Vec3::Right(), v);
    return p.Normalized();
}

/// The shortest rotation from `from` towards `to`, at most `limit` degrees of it.
Quat LimitedFromTo(Vec3 from, Vec3 to, float limit) {
    // A 90 degree turn with a limit of 30 takes a third of the rotation. The test for an angle
    // above 0 keeps a negative limit from causing a division by zero.
    float angle = Angle(from, to);
    Quat q = Quat::FromToRotation(from, to);
    if (angle > limit && angle > 0)
        q = Slerp(Quat::Identity(), q, limit / angle);
    return q;
}

}  // namespace

bool HumanoidIK::active() const {
    for (const Goal& g : goals_)
        if (g.position_weight > 0 || g.rotation_weight > 0)
            return true;
    // Only the overall weight counts here, not the body and head shares.
    return look_at_.weight > 0;
}

void HumanoidIK::Solve(HumanoidRig& rig) const {
    // The body turns first so the limbs then reach from where the chest has moved them.
    SolveLookAt(rig);
    // Relies on the IKGoal values running from 0 to 3, the same indices that goals_ uses.
    for (int g = 0; g < 4; ++g) SolveLimb(rig, static_cast<IKGoal>(g));
}

void HumanoidIK::SolveTwoBone(Transform& upper, Transform& middle, Transform& end, Vec3 target,
                              Vec3 pole) {
    Vec3 s = upper.position();
    Vec3 m = middle.position();
    Vec3 e = end.position();
    float a = Distance(s, m);
    float b = Distance(m, e);
    Vec3 to_target = target - s;
    float d = to_target.Length();
    // A bone without length, a target on the upper joint or a non-finite target gives no usable
    // direction or triangle, so the pose stays as it is.
    if (a < kEpsilon || b < kEpsilon || d < kEpsilon || !IsFinite(target))
        return;
    // Bones of length 3 and 2 limit the reach to between just over 1 and 5. The small margin keeps
    // it above zero for equal bones, as the cosine below divides by it.
    Vec3 dir = to_target / d;
    // Out of reach the chain lies straight along the line to the target; too close, it folds.
    float reach = std::clamp(d, std::fabs(a - b) + 1e-4f, a + b);

    // Only the part of the pole direction square to the target line can steer the bend. If the
    // pole lies on that line, the joint's present offset decides, and for a straight chain any
    // perpendicular will do.
    Vec3 bend = ProjectOnPlane(pole - s, dir).Normalized();
    if (bend.LengthSquared() == 0)
        bend = ProjectOnPlane(m - s, dir).Normalized();
    if (bend.LengthSquared() == 0)
        bend = Perpendicular(dir);

    // Law of cosines for the angle at the upper joint. Two bones of length 1 and a reach of 1 give
    // 0.5, or 60 degrees: the middle joint lands 0.5 along the line and about 0.87 out along the
    // bend. The clamps absorb rounding that would break the square root.
    float cos_a = std::clamp((a * a + reach * reach - b * b) / (2 * a * reach), -1.0f, 1.0f);
    float sin_a = std::sqrt(std::max(0.0f, 1 - cos_a * cos_a));
    Vec3 new_m = s + dir * (a * cos_a) + bend * (a * sin_a);

    // The world-space turn multiplies from the left, so it is added to the bone's present rotation
    // instead of replacing it.
    upper.SetRotation((Quat::FromToRotation(m - s, new_m - s) * upper.rotation()).Normalized());
    // Read again because turning the upper bone has just moved both joints; the earlier positions
    // are stale.
    Vec3 mid_now = middle.position();
    Vec3 end_now = end.position();
    Vec3 goal_end = s + dir * reach;
    middle.SetRotation(
        (Quat::FromToRotation(end_now - mid_now, goal_end - mid_now) * middle.rotation())
            .Normalized());
}

void HumanoidIK::SolveLimb(HumanoidRig& rig, IKGoal g) const {
    const Goal& goal = goals_[static_cast<int>(g)];
    if (goal.position_weight <= 0 && goal.rotation_weight <= 0)
        return;
    Limb limb = LimbOf(g);
    GameObject* upper = rig.bone(limb.upper);
    GameObject* middle = rig.bone(limb.middle);
    GameObject* end = rig.bone(limb.end);
    if (!upper || !middle || !end)
        return;
    Transform& et = end->transform();
    Quat end_rotation = et.rotation();  // kept through the chain solve, then blended to the goal
    float pw = Clamp01(goal.position_weight);
    if (pw > 0) {
        // The weight moves the target, not the rotations: at 0.5 the chain aims halfway between
        // the animated end and the goal.
        Vec3 target = Lerp(et.position(), goal.position, pw);
        Vec3 m = middle->transform().position();
        float reach = Distance(upper->transform().position(), m) + Distance(m, et.position());
        Vec3 natural =
            rig.transform().rotation() * (limb.arm ? rig.elbow_bend : rig.knee_bend).Normalized();
        // Set a whole limb length away from the joint, so the pole scales with the figure.
        Vec3 pole = m + natural * reach;
        if (goal.hint_weight > 0)
            pole = Lerp(pole, goal.hint, Clamp01(goal.hint_weight));
        SolveTwoBone(upper->transform(), middle->transform(), et, target, pole);
    }
    float rw = Clamp01(goal.rotation_weight);
    // Written even at weight 0, because the chain solve swung the end bone along; this puts its
    // animated world rotation back.
    et.SetRotation(rw > 0 ? Slerp(end_rotation, goal.rotation.Normalized(), rw) : end_rotation);
}

void HumanoidIK::SolveLookAt(HumanoidRig& rig) const {
    float w = Clamp01(look_at_.weight);
    if (w <= 0 || !IsFinite(look_at_.position))
        return;
    if (GameObject* chest = rig.bone(HumanBone::kChest); chest && look_at_.body_weight > 0) {
        Transform& t = chest->transform();
        Vec3 facing = rig.transform().rotation() * Vec3::Forward();
        Vec3 to = look_at_.position - t.position();
        // A target on top of the chest has no direction; only the chest's turn is skipped, the
        // head still gets its own.
        if (to.LengthSquared() > kEpsilon) {
            // The limit applies before the weights. For a target 90 degrees aside, a limit of 30
            // with weight and body share both 0.5 turns the chest 7.5 degrees.
            Quat q = LimitedFromTo(facing, to, rig.body_limit_degrees);
            t.SetRotation(
                (Slerp(Quat::Identity(), q, w * Clamp01(look_at_.body_weight)) * t.rotation())
                    .Normalized());
        }
    }
    GameObject* head = rig.bone(HumanBone::kHead);
    if (!head || look_at_.head_weight <= 0)
        return;
    Transform& t = head->transform();
    // Read after the chest has turned, so a head carried by it only has to cover the angle that is
    // left.
    Vec3 facing = t.rotation() * rig.head_forward;
    Vec3 to = look_at_.position - t.position();
    if (to.LengthSquared() <= kEpsilon)
        return;
    Quat q = LimitedFromTo(facing, to, rig.head_limit_degrees);
    t.SetRotation((Slerp(Quat::Identity(), q, w * Clamp01(look_at_.head_weight)) * t.rotation())
                      .Normalized());
}

}  // namespace engine
