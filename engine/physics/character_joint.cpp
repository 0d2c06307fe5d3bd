/*
 * Records the pose a joint's limits are measured from and keeps the joint registered with the
 * physics world while enabled. ResetReference builds one frame at the anchor and stores it
 * relative to both sides. OnEnable does this before AddJoint, so the joint is added with a fresh
 * reference.
 */
#include "engine/physics/character_joint.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

/// X along the twist axis, Z along the swing axis made perpendicular to it.
Quat FrameOf(Vec3 twist, Vec3 swing) {
    Vec3 t = twist.Normalized();
    if (t.LengthSquared() == 0)
        t = Vec3::Right();
    Vec3 s = ProjectOnPlane(swing, t).Normalized();
    // The swing axis was zero or parallel to the twist. Up replaces it unless the twist is nearly
    // vertical, where Forward is used.
    if (s.LengthSquared() == 0)
        s = ProjectOnPlane(std::fabs(t.y) < 0.9f ? Vec3::Up() : Vec3::Forward(), t).Normalized();
    // Z = s and Y = s × t leave X = Y × Z = t, the twist axis.
    return Quat::LookRotation(s, Cross(s, t));
}

}  // namespace

// Registration and the stored frames are not copied; a clone gets its own in OnEnable.
CharacterJoint::CharacterJoint(const CharacterJoint& other)
    : Cloneable<CharacterJoint>(other),
      kind(other.kind),
      connected_body(other.connected_body),
      anchor(other.anchor),
      axis(other.axis),
      swing_axis(other.swing_axis),
      swing1_degrees(other.swing1_degrees),
      swing2_degrees(other.swing2_degrees),
      twist_degrees(other.twist_degrees),
      enable_collision(other.enable_collision),
      solver_iterations(other.solver_iterations) {}

CharacterJoint::~CharacterJoint() {
    if (physics_)
        physics_->RemoveJoint(*this);
}

void CharacterJoint::OnEnable() {
    ResetReference();
    PhysicsWorld* physics = world().Get<PhysicsWorld>();
    if (physics && !physics_)
        physics->AddJoint(*this);
}

void CharacterJoint::OnDisable() {
    if (physics_)
        physics_->RemoveJoint(*this);
}

void CharacterJoint::RemapRefs(const RefRemap& remap) {
    remap.Apply(connected_body);
}

void CharacterJoint::ResetReference() {
    const Transform& t = transform();
    // Scaled but not rotated: anchor (0, 1, 0) at scale 2 gives (0, 2, 0).
    own_position_ = Scale(anchor, t.lossy_scale());
    own_rotation_ = FrameOf(axis, swing_axis);
    Vec3 world_position = t.TransformPoint(anchor);
    Quat world_rotation = t.rotation() * own_rotation_;
    const Rigidbody* body = connected_body.get();
    if (body) {
        const Transform& ct = body->transform();
        Quat inverse = ct.rotation().Inverse();
        connected_position_ = inverse * (world_position - ct.position());
        connected_rotation_ = (inverse * world_rotation).Normalized();
    } else {
        connected_position_ = world_position;
        connected_rotation_ = world_rotation.Normalized();
    }
    reference_body_ = body;
    ++reference_serial_;
}

}  // namespace engine
