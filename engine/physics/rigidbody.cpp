/*
 * Collects what game code asks of a body between physics steps. Setters and force calls write into
 * pending_, raising `any` beside the flag for what changed, and the backend reaches that record
 * through PhysicsWorld. Results return through Publish into the fields that the velocity, centre
 * of mass and sleep getters read. Enabling registers the body, and disabling or destruction
 * removes it.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

// Copies settings and the centre of mass only; velocities, queued input and the registration are
// left out, so a clone does not replay forces meant for the original.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Cloneable<Rigidbody>(other),
      mass(other.mass),
      drag(other.drag),
      angular_drag(other.angular_drag),
      use_gravity(other.use_gravity),
      is_kinematic(other.is_kinematic),
      constraints(other.constraints),
      max_angular_velocity(other.max_angular_velocity),
      center_of_mass_(other.center_of_mass_),
      center_of_mass_set_(other.center_of_mass_set_) {}

Rigidbody::~Rigidbody() {
    if (physics_)
        physics_->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld* physics = world().Get<PhysicsWorld>();
    if (physics && !physics_)
        physics->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (physics_)
        physics_->RemoveBody(*this);
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
    // Equality alone is not enough to return early: a value that matches the current centroid must
    // still set the flag, or PublishCentroid would go on overwriting it.
    if (center_of_mass_set_ && center_of_mass_ == local)
        return;
    center_of_mass_ = local;
    center_of_mass_set_ = true;
    pending_.center_of_mass_changed = pending_.any = true;
}

void Rigidbody::ResetCenterOfMass() {
    if (!center_of_mass_set_)
        return;
    center_of_mass_set_ = false;
    pending_.center_of_mass_changed = pending_.any = true;
}

Vec3 Rigidbody::world_center_of_mass() const {
    // world_com_ is the last step's result, so it is used only while the simulation owns the pose;
    // otherwise the point is derived from the current transform.
    if (physics_ && !follows_transform_)
        return world_com_;
    return transform().TransformPoint(center_of_mass_);
}

void Rigidbody::SetVelocity(Vec3 v) {
    // Written at once as well as flagged, so velocity() returns the new value before the next
    // step.
    velocity_ = v;
    pending_.velocity_set = pending_.wake = pending_.any = true;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    angular_velocity_ = w;
    pending_.angular_velocity_set = pending_.wake = pending_.any = true;
}

Vec3 Rigidbody::GetPointVelocity(Vec3 world_point) const {
    // Linear velocity plus spin times lever arm: turning at (0, 2, 0) rad/s, a point 3 m along X
    // from the centre of mass gains (0, 0, -6) m/s.
    return velocity_ + Cross(angular_velocity_, world_point - world_center_of_mass());
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    // Each mode has its own sum because the units differ; repeated calls add up, so two 10 N
    // pushes arrive as 20 N.
    switch (mode) {
        case ForceMode::kForce:
            pending_.force += f;
            break;
        case ForceMode::kAcceleration:
            pending_.acceleration += f;
            break;
        case ForceMode::kImpulse:
            pending_.impulse += f;
            break;
        case ForceMode::kVelocityChange:
            pending_.velocity_change += f;
            break;
    }
    pending_.wake = pending_.any = true;
}

void Rigidbody::AddRelativeForce(Vec3 f, ForceMode mode) {
    AddForce(transform().TransformDirection(f), mode);
}

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
    switch (mode) {
        case ForceMode::kForce:
            pending_.torque += t;
            break;
        case ForceMode::kAcceleration:
            pending_.angular_accel += t;
            break;
        case ForceMode::kImpulse:
            pending_.angular_impulse += t;
            break;
        case ForceMode::kVelocityChange:
            pending_.angular_velocity_change += t;
            break;
    }
    pending_.wake = pending_.any = true;
}

void Rigidbody::AddRelativeTorque(Vec3 t, ForceMode mode) {
    AddTorque(transform().TransformDirection(t), mode);
}

void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 point, ForceMode mode) {
    pending_.point_forces.push_back({f, point, mode});
    pending_.wake = pending_.any = true;
}

void Rigidbody::MovePosition(Vec3 p) {
    // Overwrites rather than accumulates: with several calls before a step, the last target wins.
    pending_.move_position = p;
    pending_.wake = pending_.any = true;
}

void Rigidbody::MoveRotation(Quat r) {
    pending_.move_rotation = r.Normalized();
    pending_.wake = pending_.any = true;
}

void Rigidbody::Sleep() {
    pending_.sleep = pending_.any = true;
    // Sleep and WakeUp clear each other's flag, so the later of the two calls decides.
    pending_.wake = false;
}

void Rigidbody::WakeUp() {
    pending_.wake = pending_.any = true;
    pending_.sleep = false;
}

}  // namespace engine
