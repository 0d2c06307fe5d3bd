/*
 * Turns a humanoid rig into jointed rigid bodies and switches it between following the animation
 * and falling under physics. A layout of parts and joints is worked out from the rig's bones, and
 * bodies, colliders and joints are then put on those bones from it. Each fixed step copies the
 * local transforms of the bones and their ancestors, and the last two copies give the velocities
 * handed over when the ragdoll goes on. Switching on captures the pose first, because joint
 * deviations are measured from it and switching off puts it back.
 */
#include "engine/animation/ragdoll.h"

#include <algorithm>

#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

using B = HumanBone;

/// Share of the body mass per segment (adult averages); they add up to 1.
float MassShare(B b) {
    // The share of a bone the rig lacks is not spread over the others, so such a body weighs less
    // than total_mass. At 75 kg the head gets 5.25 kg and each upper leg 7.5 kg.
    switch (b) {
        case B::kHips:
            return 0.142f;
        case B::kSpine:
            return 0.139f;
        case B::kChest:
            return 0.216f;
        case B::kNeck:
            return 0.011f;
        case B::kHead:
            return 0.070f;
        case B::kLeftUpperArm:
        case B::kRightUpperArm:
            return 0.028f;
        case B::kLeftLowerArm:
        case B::kRightLowerArm:
            return 0.016f;
        case B::kLeftHand:
        case B::kRightHand:
            return 0.006f;
        case B::kLeftUpperLeg:
        case B::kRightUpperLeg:
            return 0.100f;
        case B::kLeftLowerLeg:
        case B::kRightLowerLeg:
            return 0.0465f;
        case B::kLeftFoot:
        case B::kRightFoot:
            return 0.0145f;
        case B::kCount:
            break;
    }
    return 0;
}

/// The bone a segment runs to; kCount for the ends (head, hands, feet).
B ChildOf(B b) {
    // The trunk runs from hips to head in one line. No entry leads to an upper arm or upper leg;
    // those start chains of their own.
    switch (b) {
        case B::kHips:
            return B::kSpine;
        case B::kSpine:
            return B::kChest;
        case B::kChest:
            return B::kNeck;
        case B::kNeck:
            return B::kHead;
        case B::kLeftUpperArm:
            return B::kLeftLowerArm;
        case B::kLeftLowerArm:
            return B::kLeftHand;
        case B::kRightUpperArm:
            return B::kRightLowerArm;
        case B::kRightLowerArm:
            return B::kRightHand;
        case B::kLeftUpperLeg:
            return B::kLeftLowerLeg;
        case B::kLeftLowerLeg:
            return B::kLeftFoot;
        case B::kRightUpperLeg:
            return B::kRightLowerLeg;
        case B::kRightLowerLeg:
            return B::kRightFoot;
        default:
            return B::kCount;
    }
}

// Half-spans in degrees. An entry with three values keeps the default cone-twist kind, so only the
// hinges have to name theirs.
struct Limits {
    float swing1, swing2, twist;
    JointKind kind = JointKind::kConeTwist;
};

// The spans count both ways from the pose at the switch, not from a neutral stance: an elbow
// already bent by 80 degrees may turn between 20 and 140.
Limits LimitsOf(B b) {
    switch (b) {
        case B::kSpine:
        case B::kChest:
            return {20, 20, 15};
        case B::kNeck:
        case B::kHead:
            return {30, 30, 30};
        case B::kLeftUpperArm:
        case B::kRightUpperArm:
            return {70, 70, 40};
        case B::kLeftLowerArm:
        case B::kRightLowerArm:
            return {60, 0, 0, JointKind::kHinge};  // the elbow
        case B::kLeftHand:
        case B::kRightHand:
            return {40, 30, 15};
        case B::kLeftUpperLeg:
        case B::kRightUpperLeg:
            return {50, 25, 20};
        case B::kLeftLowerLeg:
        case B::kRightLowerLeg:
            return {60, 0, 0, JointKind::kHinge};  // the knee
        case B::kLeftFoot:
        case B::kRightFoot:
            return {25, 15, 10};
        default:
            return {0, 0, 0};
    }
}

// The sign is dropped because a capsule looks the same from both ends. On a tie Y wins over X and
// X over Z, so (0.5, -0.5, 0) gives 1.
int DominantAxis(Vec3 v) {
    float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    return ay >= ax && ay >= az ? 1 : (ax >= az ? 0 : 2);
}

/// Axes of swing 1 and 2 for a twist axis: local X made perpendicular, and the third.
void SwingAxes(Vec3 twist, Vec3& s1, Vec3& s2) {
    // Callers pass a unit twist axis. For (0, -1, 0) swing 1 turns about X and swing 2 about Z.
    s1 = ProjectOnPlane(Vec3::Right(), twist).Normalized();
    // A bone that runs along its own X leaves nothing of X after the projection, so Z takes its
    // place.
    if (s1.LengthSquared() == 0)
        s1 = ProjectOnPlane(Vec3::Forward(), twist).Normalized();
    s2 = Cross(twist, s1).Normalized();
}

/// Splits a turn into its twist about unit `axis` (degrees, returned) and the rest, as a
/// rotation vector in degrees.
float SplitAbout(Quat q, Vec3 axis, Vec3& rest) {
    // q and -q are the same turn. With w made non-negative the twist comes out the short way
    // round: 350 degrees about the axis reads as -10.
    if (q.w < 0)
        q = {-q.x, -q.y, -q.z, -q.w};
    Vec3 v{q.x, q.y, q.z};
    Vec3 along = axis * Dot(v, axis);
    Quat twist = Quat{along.x, along.y, along.z, q.w}.Normalized();
    // The split is q = swing * twist, so the twist is taken off on the right. What remains turns
    // about an axis perpendicular to `axis`, which lets callers read it as parts along the other
    // two axes.
    Quat swing = q * twist.Inverse();
    float twist_angle =
        2 * std::atan2(Dot(Vec3{twist.x, twist.y, twist.z}, axis), twist.w) * kRad2Deg;
    Vec3 sv{swing.x, swing.y, swing.z};
    float sl = sv.Length();
    float angle = 2 * std::atan2(sl, std::fabs(swing.w)) * kRad2Deg;
    // Almost no swing means no usable direction to divide by, so the rest is zero. The sign of w
    // again picks the shorter way round.
    rest = sl > 1e-7f ? sv / sl * angle * (swing.w < 0 ? -1.0f : 1.0f) : Vec3::Zero();
    return twist_angle;
}

/// A part as a swept sphere in world space: boxes by their longest axis, rounded generously.
struct Capsule {
    Vec3 a, b;
    float radius = 0;
};

// A sphere keeps half at 0, so both ends fall on its centre and SegmentDistance treats it as a
// point.
Capsule WorldCapsule(const RagdollPart& part, const Transform& bone) {
    Vec3 axis;
    float half = 0, radius = part.size.x;
    switch (part.shape) {
        case RagdollShape::kCapsule:
            axis = part.axis == 0 ? Vec3::Right() : part.axis == 1 ? Vec3::Up() : Vec3::Forward();
            half = std::max(0.0f, part.size.y / 2 - radius);
            break;
        case RagdollShape::kBox: {
            int longest = part.size.x >= part.size.y && part.size.x >= part.size.z ? 0
                          : part.size.y >= part.size.z                             ? 1
                                                                                   : 2;
            Vec3 h = part.size * 0.5f;
            float across[2] = {h[(longest + 1) % 3], h[(longest + 2) % 3]};
            // The radius reaches the corners of the cross-section. A foot of 0.1 x 0.08 x 0.24
            // runs along Z, with a radius of sqrt(0.05² + 0.04²) = 0.064 and a half length of 0.12
            // - 0.04 = 0.08, so the round ends reach 0.144 where the box stops at 0.12.
            radius = std::sqrt(across[0] * across[0] + across[1] * across[1]);
            half = std::max(0.0f, h[longest] - std::min(across[0], across[1]));
            axis = longest == 0 ? Vec3::Right() : longest == 1 ? Vec3::Up() : Vec3::Forward();
            break;
        }
        case RagdollShape::kSphere:
            break;
    }
    Vec3 c = bone.TransformPoint(part.center), d = bone.TransformDirection(axis) * half;
    return {c - d, c + d, radius};
}

/// Closest distance between segments p1-q1 and p2-q2.
float SegmentDistance(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
    // The closest points are p1 + d1 * s and p2 + d2 * t, with s and t from 0 to 1. a and e are
    // squared lengths; a segment with almost none is handled as a point, so neither is used as a
    // divisor near zero.
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    float s = 0, t = 0;
    if (a <= kEpsilon && e <= kEpsilon)
        return Distance(p1, p2);
    if (a <= kEpsilon) {
        t = Clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = Dot(d1, r);
        if (e <= kEpsilon) {
            s = Clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = Dot(d1, d2), denom = a * e - b * b;
            // Parallel segments bring denom to zero and have no single closest pair on their
            // lines, so s starts at 0 and t is worked out from it.
            s = denom > kEpsilon ? Clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // A t outside the segment is pinned to the nearer end. s must then be found again for
            // that end, since the first s belonged to the unpinned t.
            if (t < 0) {
                t = 0;
                s = Clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = Clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return Distance(p1 + d1 * s, p2 + d2 * t);
}

}  // namespace

void Ragdoll::Awake() {
    if (parts_.empty())
        BuildLayout();
    BuildBodies();
}

void Ragdoll::BuildBodies() {
    HumanoidRig* rig = game_object().GetComponent<HumanoidRig>();
    if (!rig || game_object().GetComponent<Rigidbody>())
        return;
    // One batch: the parts go live together, with their fields set. A copied figure brings its
    // parts along and only gets what is missing.
    World::BuildBatch batch(world());
    for (const RagdollPart& part : parts_) {
        GameObject* bone = rig->bone(part.bone);
        if (!bone)
            continue;
        if (!bone->GetComponent<Rigidbody>()) {
            auto& body = bone->AddComponent<Rigidbody>();
            body.mass = part.mass;
            body.drag = settings.drag;
            body.angular_drag = settings.angular_drag;
            body.is_kinematic = !active_;
        }
        if (!bone->GetComponent<Collider>()) {
            Collider* collider = nullptr;
            switch (part.shape) {
                case RagdollShape::kCapsule: {
                    auto& c = bone->AddComponent<CapsuleCollider>();
                    c.radius = part.size.x;
                    c.height = part.size.y;
                    c.direction = part.axis;
                    collider = &c;
                    break;
                }
                case RagdollShape::kBox:
                    collider = &bone->AddComponent<BoxCollider>();
                    static_cast<BoxCollider*>(collider)->size = part.size;
                    break;
                case RagdollShape::kSphere:
                    collider = &bone->AddComponent<SphereCollider>();
                    static_cast<SphereCollider*>(collider)->radius = part.size.x;
                    break;
            }
            collider->center = part.center;
            collider->friction = settings.friction;
            collider->SetEnabled(active_);
        }
    }
    // Joints wait until the loop over the parts is done, because each one needs the Rigidbody of
    // its parent bone to exist.
    for (const RagdollJoint& j : joints_) {
        GameObject* bone = rig->bone(j.bone);
        GameObject* parent = rig->bone(j.parent);
        if (!bone || !parent || bone->GetComponent<CharacterJoint>())
            continue;
        auto& joint = bone->AddComponent<CharacterJoint>();
        joint.kind = j.kind;
        joint.connected_body = parent->GetComponent<Rigidbody>();
        joint.axis = j.twist_axis;
        Vec3 s1, s2;
        // Deviation derives its axes with the same function, so the swings it measures turn about
        // the axes set up here. Keep the two in step.
        SwingAxes(j.twist_axis.Normalized(), s1, s2);
        joint.swing_axis = s1;
        joint.swing1_degrees = j.swing1_degrees;
        joint.swing2_degrees = j.swing2_degrees;
        joint.twist_degrees = j.twist_degrees;
        joint.solver_iterations = settings.solver_iterations;
    }
}

// Reads active_, so SetActive has to change that first. Going on, each body takes over the speed
// its bone had under the animation; going off, velocities are left alone.
void Ragdoll::ApplyPhysicsState() {
    HumanoidRig* rig = game_object().GetComponent<HumanoidRig>();
    if (!rig)
        return;
    for (const RagdollPart& part : parts_) {
        GameObject* bone = rig->bone(part.bone);
        if (!bone)
            continue;
        if (auto* body = bone->GetComponent<Rigidbody>()) {
            body->is_kinematic = !active_;
            if (active_)
                body->SetVelocity(bone_velocity(part.bone));
        }
        if (auto* collider = bone->GetComponent<Collider>())
            collider->SetEnabled(active_);
    }
}

// NOLINTNEXTLINE(readability-function-size): one table of bones, shapes and joints
void Ragdoll::BuildLayout() {
    // Only the two lists are refilled. Components already on the bones keep their shapes and
    // masses, since BuildBodies skips a bone that has them. Without a rig both lists stay empty.
    parts_.clear();
    joints_.clear();
    HumanoidRig* rig = game_object().GetComponent<HumanoidRig>();
    if (!rig)
        return;
    const float r = settings.limb_radius;
    const Quat root_rot = transform().rotation();
    for (int i = 0; i < kHumanBoneCount; ++i) {
        B b = static_cast<B>(i);
        GameObject* bone = rig->bone(b);
        if (!bone)
            continue;
        Transform& bt = bone->transform();
        Quat to_local = bt.rotation().Inverse();
        B child = ChildOf(b);
        GameObject* child_bone = child != B::kCount ? rig->bone(child) : nullptr;
        GameObject* parent_bone =
            HumanBoneParent(b) != B::kCount ? rig->bone(HumanBoneParent(b)) : nullptr;

        // The segment in the bone's frame: to its child, or for an end bone along its parent's
        // line.
        Vec3 segment;
        // A child's local position is the segment in this bone's frame as long as the child sits
        // directly under the bone. The parent's line gives a unit vector, good for direction only;
        // head, hands and feet have fixed sizes and do not take its length for metres.
        if (child_bone)
            segment = child_bone->transform().local_position();
        else if (parent_bone)
            segment = to_local * (bt.position() - parent_bone->transform().position()).Normalized();
        float length = segment.Length();
        // A child lying right on its bone gives no direction, and the joint still needs a twist
        // axis that is not zero.
        Vec3 dir = length > kEpsilon ? segment / length : Vec3::Down();

        RagdollPart part;
        part.bone = b;
        part.mass = settings.total_mass * MassShare(b);
        switch (b) {
            case B::kHips: {
                float width = 0.3f;
                // Wide enough to cover both hip joints and some flesh outside them: legs 0.1 to
                // each side and a limb radius of 0.055 give 0.2 + 0.132 = 0.332.
                if (GameObject* leg = rig->bone(B::kLeftUpperLeg))
                    width = 2 * std::fabs(leg->transform().local_position().x) + 2.4f * r;
                part.shape = RagdollShape::kBox;
                part.size = {width, std::max(0.12f, length + 0.06f), 0.2f};
                // The extra 0.06 of height goes below the bone. With the spine 0.1 above the hips
                // the box is 0.16 high and centred at 0.02, so it spans -0.06 to 0.1.
                part.center = segment * 0.5f - Vec3{0, 0.03f, 0};
                break;
            }
            case B::kSpine:
            case B::kChest: {
                float width = b == B::kChest ? 0.34f : 0.28f;
                if (GameObject* arm = rig->bone(B::kLeftUpperArm); arm && b == B::kChest)
                    width = 2 * std::fabs(arm->transform().local_position().x);
                part.shape = RagdollShape::kBox;
                part.size = {width, std::max(0.08f, length), b == B::kChest ? 0.22f : 0.18f};
                part.center = segment * 0.5f;
                break;
            }
            case B::kHead:
                part.shape = RagdollShape::kSphere;
                part.size = {0.11f, 0, 0};
                part.center = dir * 0.1f;
                break;
            case B::kLeftFoot:
            case B::kRightFoot: {
                // The foot bone's axes need not match the figure's, so the way the root faces is
                // brought into the bone's frame to move the box towards the toes.
                Vec3 forward = to_local * (root_rot * Vec3::Forward());
                part.shape = RagdollShape::kBox;
                part.size = {0.1f, 0.08f, 0.24f};
                part.center = forward * 0.07f + Vec3{0, -0.03f, 0};
                break;
            }
            case B::kLeftHand:
            case B::kRightHand:
                part.shape = RagdollShape::kCapsule;
                part.axis = DominantAxis(dir);
                part.size = {0.04f, 0.17f, 0};
                // Half of the 0.17 height, so the capsule starts at the wrist and reaches out from
                // there instead of lying around it.
                part.center = dir * 0.085f;
                break;
            default: {
                bool thin = b == B::kNeck || b == B::kLeftLowerArm || b == B::kRightLowerArm;
                bool leg = b == B::kLeftUpperLeg || b == B::kRightUpperLeg ||
                           b == B::kLeftLowerLeg || b == B::kRightLowerLeg;
                // With the default limb radius of 0.055 upper arms keep 0.055, neck and lower arms
                // get 0.044, and the four leg segments 0.0715.
                float radius = r * (thin ? 0.8f : 1.0f) * (leg ? 1.3f : 1.0f);
                part.shape = RagdollShape::kCapsule;
                part.axis = DominantAxis(dir);
                // The height includes the round ends, so it is held at two radii or more; a very
                // short bone gets a ball.
                part.size = {radius, std::max(length, 2 * radius), 0};
                part.center = segment * 0.5f;
                break;
            }
        }
        parts_.push_back(part);

        // Every bone found on the rig gets a part, so a joint made here has a part at both ends. A
        // bone whose parent is missing is left unjointed.
        if (parent_bone) {
            Limits l = LimitsOf(b);
            joints_.push_back({b, HumanBoneParent(b), dir, l.swing1, l.swing2, l.twist, l.kind});
        }
    }
}

// The order matters. The pose is captured before physics can move the bones, and active_ changes
// before ApplyPhysicsState reads it. Asking for the current state does nothing, so a second call
// with true cannot overwrite the captured pose with a fallen one.
void Ragdoll::SetActive(bool active) {
    if (active == active_)
        return;
    if (active)
        CapturePose();
    else if (captured_)
        RestorePose();
    active_ = active;
    if (active)
        if (HumanoidRig* rig = game_object().GetComponent<HumanoidRig>()) {
            // The joints were made in whatever pose the rig had then, so their reference is taken
            // again at each switch, in step with the pose just captured.
            for (const RagdollJoint& j : joints_)
                if (GameObject* bone = rig->bone(j.bone))
                    if (auto* joint = bone->GetComponent<CharacterJoint>())
                        joint->ResetReference();
            SeparateOverlappingParts(*rig);
        }
    ApplyPhysicsState();
}

// Chosen anew on each active step from the hips' speed alone, so a body that is knocked back into
// motion gets its light damping again. With the defaults, drag goes from 0.05 to 2 and angular
// drag from 0.8 to 10.
void Ragdoll::Settle(HumanoidRig& rig) {
    GameObject* hips = rig.bone(B::kHips);
    Rigidbody* hips_body = hips ? hips->GetComponent<Rigidbody>() : nullptr;
    if (!hips_body)
        return;
    bool down = hips_body->velocity().Length() < settings.settle_speed;
    for (const RagdollPart& part : parts_)
        if (GameObject* bone = rig.bone(part.bone))
            if (auto* body = bone->GetComponent<Rigidbody>()) {
                body->drag = down ? settings.settle_drag : settings.drag;
                body->angular_drag = down ? settings.settle_angular_drag : settings.angular_drag;
            }
}

void Ragdoll::SeparateOverlappingParts(HumanoidRig& rig) {
    // Parts the pose pushes into each other (a hand on a thigh, knees up at the chest) would
    // fly apart at the first step; they pass through each other instead.
    PhysicsWorld* physics = world().Get<PhysicsWorld>();
    if (!physics)
        return;
    constexpr float kMargin = 0.01f;
    std::vector<std::pair<Rigidbody*, Capsule>> shapes;
    for (const RagdollPart& part : parts_)
        if (GameObject* bone = rig.bone(part.bone))
            if (auto* body = bone->GetComponent<Rigidbody>())
                shapes.emplace_back(body, WorldCapsule(part, bone->transform()));
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t k = i + 1; k < shapes.size(); ++k) {
            const Capsule &x = shapes[i].second, &y = shapes[k].second;
            // A limb of radius 0.055 and a leg of 0.0715 count as overlapping when their centre
            // lines are closer than 0.1365, margin included.
            bool overlap = SegmentDistance(x.a, x.b, y.a, y.b) < x.radius + y.radius + kMargin;
            // Passed on for pairs that are apart as well, so two parts ignored at an earlier
            // switch collide again if the new pose keeps them clear.
            physics->IgnoreCollision(*shapes[i].first, *shapes[k].first, overlap);
        }
}

void Ragdoll::CapturePose() {
    HumanoidRig* rig = game_object().GetComponent<HumanoidRig>();
    if (!rig)
        return;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        GameObject* bone = rig->bone(static_cast<B>(i));
        if (!bone)
            continue;
        BoneState& s = bones_[i];
        const Transform& t = bone->transform();
        s.local_position = t.local_position();
        s.local_rotation = t.local_rotation();
        s.local_scale = t.local_scale();
        B parent = HumanBoneParent(static_cast<B>(i));
        GameObject* p = parent != B::kCount ? rig->bone(parent) : nullptr;
        // World rotations are used because the rig's parent bone need not be the object directly
        // above in the scene. Deviation compares against this same product.
        s.reference_relative = p ? (p->transform().rotation().Inverse() * t.rotation()).Normalized()
                                 : Quat::Identity();
    }
    captured_ = true;
}

// Clearing both copies makes bone_velocity return zero until two more steps have been copied, so a
// quick switch back on does not fling the figure with the speed of the snap.
void Ragdoll::RestorePose() {
    HumanoidRig* rig = game_object().GetComponent<HumanoidRig>();
    if (!rig)
        return;
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (GameObject* bone = rig->bone(static_cast<B>(i))) {
            Transform& t = bone->transform();
            t.SetLocalPosition(bones_[i].local_position);
            t.SetLocalRotation(bones_[i].local_rotation);
            t.SetLocalScale(bones_[i].local_scale);
        }
    // The jump back is no motion.
    pose_now_.valid = pose_before_.valid = false;
}

void Ragdoll::FixedUpdate() {
    // A figure carried by one body of its own has no bone bodies to hand velocities to.
    if (game_object().GetComponent<Rigidbody>())
        return;
    HumanoidRig* rig = game_object().GetComponent<HumanoidRig>();
    // bone_velocity divides by the step length stored with the copy, so a step of zero length must
    // not be recorded.
    float dt = world().time().fixed_delta;
    if (!rig || dt <= 0)
        return;
    if (active_)
        Settle(*rig);
    CopyPose(*rig, dt);
}

// True when each stored link still matches the scene and each bone still maps to its node. An
// empty chain fails, which is what makes the first step build one.
bool Ragdoll::ChainHolds(const HumanoidRig& rig) const {
    if (chain_.empty())
        return false;
    for (const ChainNode& n : chain_) {
        const GameObject* above =
            n.parent >= 0 ? &chain_[n.parent].transform->game_object() : nullptr;
        if (n.transform->parent() != above)
            return false;
    }
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const GameObject* bone = rig.bone(static_cast<B>(i));
        int n = bone_node_[i];
        // A bone that is present needs a node with its own transform; a missing one must be marked
        // -1.
        if (bone ? n < 0 || chain_[n].transform != &bone->transform() : n >= 0)
            return false;
    }
    return true;
}

// Nodes are stored as they are met, so a parent can come after its child; follow the parent
// indices and do not rely on order. With the hips under a root object, hips become node 0 and the
// root node 1; a spine under the hips becomes node 2 with parent 0, and its walk stops at the
// hips, whose parent is already set.
void Ragdoll::BuildChain(const HumanoidRig& rig) {
    chain_.clear();
    auto index_of = [this](const Transform* t) {
        for (size_t i = 0; i < chain_.size(); ++i)
            if (chain_[i].transform == t)
                return static_cast<int>(i);
        chain_.push_back({t, -1});
        return static_cast<int>(chain_.size() - 1);
    };
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const GameObject* bone = rig.bone(static_cast<B>(i));
        bone_node_[i] = bone ? index_of(&bone->transform()) : -1;
        for (const GameObject* o = bone; o && o->transform().parent();
             o = o->transform().parent()) {
            int child = index_of(&o->transform());
            int above = index_of(&o->transform().parent()->transform());
            if (chain_[child].parent >= 0)
                break;  // the rest of the way up is known
            chain_[child].parent = above;
        }
    }
}

void Ragdoll::CopyPose(const HumanoidRig& rig, float dt) {
    // The chain can only have broken if the hierarchy or the bone mapping changed since it was
    // last found to hold; walking it every step cost more than copying the pose.
    const uint64_t hierarchy = world().hierarchy_version();
    if (checked_rig_ != &rig || checked_mapping_ != rig.mapping_version() ||
        checked_hierarchy_ != hierarchy) {
        if (!ChainHolds(rig)) {
            BuildChain(rig);
            pose_now_.valid = pose_before_.valid = false;
        }
        checked_rig_ = &rig;
        checked_mapping_ = rig.mapping_version();
        checked_hierarchy_ = hierarchy;
    }
    // The last copy becomes the earlier one and its old buffer is overwritten, so the vectors are
    // reused from step to step. After a rebuild the earlier copy may have the wrong size, but it
    // is marked invalid and not read.
    std::swap(pose_now_, pose_before_);
    pose_now_.values.resize(chain_.size());
    for (size_t i = 0; i < chain_.size(); ++i) {
        const Transform& t = *chain_[i].transform;
        pose_now_.values[i] = {t.local_position(), t.local_rotation(), t.local_scale()};
    }
    pose_now_.dt = dt;
    pose_now_.valid = true;
}

Vec3 Ragdoll::BonePosition(const PoseCopy& copy, int node) const {
    // Carried up level by level, as Transform::position does.
    Vec3 p = copy.values[node].position;
    for (int n = chain_[node].parent; n >= 0; n = chain_[n].parent) {
        const LocalValues& v = copy.values[n];
        // Scale, then turn, then move, once per ancestor. A point at (0, 0.5, 0) under an unturned
        // parent at (0, 1, 0) with scale 2 ends up at (0, 2, 0).
        p = v.rotation * Scale(p, v.scale) + v.position;
    }
    return p;
}

Vec3 Ragdoll::bone_velocity(HumanBone b) const {
    int node = bone_node_[static_cast<int>(b)];
    // bone_node_ starts out as zeros, not -1, so before the first copy it is the valid flags that
    // keep an empty chain from being read.
    if (!pose_now_.valid || !pose_before_.valid || node < 0)
        return Vec3::Zero();
    // A bone that moved 0.1 m over a step of 0.02 s gives 5 m/s.
    return (BonePosition(pose_now_, node) - BonePosition(pose_before_, node)) / pose_now_.dt;
}

// Without a capture or one of the two bones the result is all zeros, which WithinLimits accepts as
// within the limits.
JointDeviation Ragdoll::Deviation(const RagdollJoint& joint) const {
    HumanoidRig* rig = game_object().GetComponent<HumanoidRig>();
    GameObject* bone = rig ? rig->bone(joint.bone) : nullptr;
    GameObject* parent = rig ? rig->bone(joint.parent) : nullptr;
    if (!bone || !parent || !captured_)
        return {};
    Quat relative = parent->transform().rotation().Inverse() * bone->transform().rotation();
    // The turn away from the reference, in the bone's reference frame.
    Quat d =
        (bones_[static_cast<int>(joint.bone)].reference_relative.Inverse() * relative).Normalized();
    Vec3 axis = joint.twist_axis.Normalized();
    Vec3 s1, s2;
    SwingAxes(axis, s1, s2);
    // A hinge turns about swing axis 1, so the split is made about that axis and the remainder is
    // read on the other two. A cone-twist joint is split about the bone's own line.
    if (joint.kind == JointKind::kHinge) {
        Vec3 rest;
        float turn = SplitAbout(d, s1, rest);
        return {turn, Dot(rest, s2), Dot(rest, axis)};
    }
    Vec3 swing;
    float twist = SplitAbout(d, axis, swing);
    return {Dot(swing, s1), Dot(swing, s2), twist};
}

bool Ragdoll::WithinLimits(float tolerance) const {
    // Rounding in the measurement: an untouched hinge reads a hair off its zero spans.
    constexpr float kSlack = 0.01f;
    for (const RagdollJoint& j : joints_) {
        JointDeviation d = Deviation(j);
        // A comparison with NaN is false, so without this check a broken rotation would pass the
        // limits below.
        if (!std::isfinite(d.swing1_degrees) || !std::isfinite(d.swing2_degrees) ||
            !std::isfinite(d.twist_degrees))
            return false;
        if (std::fabs(d.twist_degrees) > j.twist_degrees + tolerance + kSlack)
            return false;
        if (j.kind == JointKind::kHinge) {
            if (std::fabs(d.swing1_degrees) > j.swing1_degrees + tolerance + kSlack ||
                std::fabs(d.swing2_degrees) > j.swing2_degrees + tolerance + kSlack)
                return false;
            continue;
        }
        // The two swings share an elliptical cone, so they are judged together: 50 and 50 degrees
        // against spans of 70 give 0.51 + 0.51 = 1.02 and fail, though each is below 70 by itself.
        // The slack also keeps a zero span from being a divisor.
        float a = d.swing1_degrees / (j.swing1_degrees + tolerance + kSlack);
        float b = d.swing2_degrees / (j.swing2_degrees + tolerance + kSlack);
        if (a * a + b * b > 1)
            return false;
    }
    return true;
}

}  // namespace engine
