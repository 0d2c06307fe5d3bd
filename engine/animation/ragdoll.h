#pragma once
// The rider's ragdoll: one body per bone of a HumanoidRig (capsules for limbs and neck, boxes for
// hips and chest, a sphere for the head) joined to its parent bone with cone-twist limits, or
// with hinges at the elbows and knees.
// Off, the bones follow the animation; on, they are thrown by physics. SetActive(true/false) is
// the crash code's DisableRagdoll(active).
//
// Awake puts a Rigidbody, a collider and (below the hips) a CharacterJoint on every bone; while
// off the bodies are kinematic and the colliders disabled. A figure whose root already carries a
// Rigidbody falls as that one body: the ragdoll then adds none of its own.

#include <array>
#include <vector>

#include "engine/animation/humanoid_rig.h"
#include "engine/core/math.h"
#include "engine/physics/character_joint.h"
#include "engine/scene/component.h"

namespace engine {

enum class RagdollShape { kCapsule, kBox, kSphere };

/// The body of one bone, in the bone's own frame.
struct RagdollPart {
    HumanBone bone = HumanBone::kHips;
    RagdollShape shape = RagdollShape::kCapsule;
    Vec3 center;  // bone-local metres
    /// Box: full edge lengths. Capsule: x radius, y total height along `axis`. Sphere: x radius.
    Vec3 size;
    int axis = 1;    // capsule axis: 0 X, 1 Y, 2 Z (bone-local)
    float mass = 1;  // kg
};

/// A joint between a bone and its parent; limits are half-spans around the pose the ragdoll went
/// on with. A hinge turns about the bone's local X only, so its swing 2 and twist spans are 0.
struct RagdollJoint {
    HumanBone bone = HumanBone::kSpine;
    HumanBone parent = HumanBone::kHips;
    Vec3 twist_axis = Vec3::Down();  // bone-local, along the bone towards its child
    float swing1_degrees = 30;       // about the bone's local X
    float swing2_degrees = 30;       // about the axis perpendicular to X and the twist axis
    float twist_degrees = 20;
    JointKind kind = JointKind::kConeTwist;
};

/// How far a joint stands from its reference pose. For a hinge, swing 1 is the turn about its
/// axis and swing 2 and twist are what is left, read on the other two axes.
struct JointDeviation {
    float swing1_degrees = 0;
    float swing2_degrees = 0;
    float twist_degrees = 0;
};

/// Whole-body settings; the layout shares the mass out by body segment.
struct RagdollSettings {
    float total_mass = 75;       // kg
    float limb_radius = 0.055f;  // upper limbs; lower limbs and neck are a little thinner
    float friction = 0.8f;       // of every part's collider: clothes on asphalt
    float drag = 0.05f;          // of every body, 1/s
    float angular_drag = 0.8f;   // 1/s; limbs stop flailing once down
    /// Once the hips move slower than this (m/s) the body is down: heavy damping lets the
    /// limbs lie still instead of twitching between contacts and limits.
    float settle_speed = 1.0f;
    float settle_drag = 2;           // 1/s
    float settle_angular_drag = 10;  // 1/s
    int solver_iterations = 20;      // per joint; the light hands and neck need more than contacts
};

class Ragdoll : public Cloneable<Ragdoll> {
public:
    RagdollSettings settings;

    /// Lays out parts and joints from the rig on this object as it stands; Awake does it when
    /// empty.
    void BuildLayout();
    const std::vector<RagdollPart>& parts() const { return parts_; }
    const std::vector<RagdollJoint>& joints() const { return joints_; }

    /// On: takes the current (animated) pose as the joints' reference, turns the bodies dynamic
    /// with the bones' velocities and the colliders on. Off: bodies kinematic, colliders off,
    /// and every bone back in the pose it went on with, so the rig snaps back.
    void SetActive(bool active);
    bool active() const { return active_; }

    /// A bone's velocity over the last physics step, world m/s (zero before two steps).
    Vec3 bone_velocity(HumanBone b) const;
    /// The joint's current deviation from the reference pose.
    JointDeviation Deviation(const RagdollJoint& joint) const;
    /// Every joint inside its limits, give or take `tolerance_degrees`.
    bool WithinLimits(float tolerance_degrees = 0) const;

    void Awake() override;
    void FixedUpdate() override;
    std::string_view type_name() const override { return "Ragdoll"; }

private:
    struct BoneState {
        Vec3 local_position;  // the captured pose
        Quat local_rotation;
        Vec3 local_scale = Vec3::One();
        Quat reference_relative;  // parent⁻¹ · bone, world rotations, at capture
    };
    // The bones and every object above them, for the velocities handed over at the switch:
    // each step copies their local values, and a bone's world position is worked out from
    // the last two copies only when asked. Reading them every step while the rider rides
    // would cost a product through the whole hierarchy per bone.
    struct ChainNode {
        const Transform* transform = nullptr;
        int parent = -1;  // index in chain_, -1 for a root
    };
    struct LocalValues {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    struct PoseCopy {
        std::vector<LocalValues> values;  // per chain_ node
        float dt = 0;
        bool valid = false;
    };
    void CapturePose();
    void RestorePose();
    void BuildBodies();
    void SeparateOverlappingParts(HumanoidRig& rig);
    void Settle(HumanoidRig& rig);
    void ApplyPhysicsState();
    bool ChainHolds(const HumanoidRig& rig) const;
    void BuildChain(const HumanoidRig& rig);
    void CopyPose(const HumanoidRig& rig, float dt);
    Vec3 BonePosition(const PoseCopy& copy, int node) const;

    std::vector<RagdollPart> parts_;
    std::vector<RagdollJoint> joints_;
    std::array<BoneState, kHumanBoneCount> bones_{};
    std::vector<ChainNode> chain_;
    std::array<int, kHumanBoneCount> bone_node_{};  // -1: no such bone
    PoseCopy pose_now_, pose_before_;
    // What the chain was last checked against.
    const HumanoidRig* checked_rig_ = nullptr;
    uint64_t checked_mapping_ = 0;
    uint64_t checked_hierarchy_ = 0;
    bool active_ = false;
    bool captured_ = false;
};

}  // namespace engine
