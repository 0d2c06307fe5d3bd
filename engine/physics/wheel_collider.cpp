/*
 * Holds the tyre friction curve and the component side of a wheel, whose ground hit and pose are
 * published by the physics backend. The wheel registers on enable and leaves on disable or
 * destruction.
 */
#include "engine/physics/wheel_collider.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace engine {

float WheelFrictionCurve::Evaluate(float slip) const {
    float s = std::fabs(slip);
    float value;
    if (extremum_slip <= 0) {
        // Without a rising section the curve jumps straight to the asymptote, yet zero slip still
        // gives zero force.
        value = s > 0 ? asymptote_value : 0;
    } else if (s <= extremum_slip) {
        // Smooth rise with zero slope at the extremum.
        float t = s / extremum_slip;
        // With the default curve, slip 0.2 gives t = 0.5 and a value of 0.75.
        value = extremum_value * t * (2 - t);
    } else if (s < asymptote_slip) {
        // Reached only when asymptote_slip exceeds extremum_slip, so the divisor is positive. The
        // blend is flat at both ends: by default slip 0.6 gives t = 0.5 and 0.75, halfway from 1
        // to 0.5.
        float t = (s - extremum_slip) / (asymptote_slip - extremum_slip);
        value = extremum_value + (asymptote_value - extremum_value) * t * t * (3 - 2 * t);
    } else {
        value = asymptote_value;
    }
    return value * stiffness;
}

WheelCollider::WheelCollider(const WheelCollider& other)
    : Cloneable<WheelCollider>(other),
      radius(other.radius),
      mass(other.mass),
      suspension_distance(other.suspension_distance),
      force_app_point_distance(other.force_app_point_distance),
      suspension_spring(other.suspension_spring),
      forward_friction(other.forward_friction),
      sideways_friction(other.sideways_friction),
      motor_torque(other.motor_torque),
      brake_torque(other.brake_torque),
      steer_angle(other.steer_angle) {}

WheelCollider::~WheelCollider() {
    if (physics_)
        physics_->RemoveWheel(*this);
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_)
        return false;
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    if (!physics_) {
        // An unregistered wheel has no published pose, so it is shown at full extension with
        // steering but no spin.
        position = transform().position() - transform().up() * suspension_distance;
        rotation = transform().rotation() * Quat::AngleAxis(steer_angle, Vec3::Up());
        return;
    }
    position = center_;
    rotation = rotation_;
}

void WheelCollider::OnEnable() {
    PhysicsWorld* physics = world().Get<PhysicsWorld>();
    if (physics && !physics_)
        physics->AddWheel(*this);
}

void WheelCollider::OnDisable() {
    if (physics_)
        physics_->RemoveWheel(*this);
    // Stops GetGroundHit from handing out the last contact while the wheel is disabled.
    grounded_ = false;
}

}  // namespace engine
