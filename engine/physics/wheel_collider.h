#pragma once
// A ray-cast wheel: suspension plus a slip-based tyre, pushing the rigid body it belongs to
// (the nearest one on its object or above it). The object's position is the top of the
// suspension travel, its up axis the suspension axis and its forward axis the rolling
// direction before steering. The model is described in engine/bullet/bullet_wheels.cpp.

#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {

class Collider;
class PhysicsWorld;

/// Tyre force per unit load as a function of slip: rises from 0 to the extremum, falls to the
/// asymptote and stays there; everything is scaled by `stiffness`.
struct WheelFrictionCurve {
    float extremum_slip = 0.4f;
    float extremum_value = 1.0f;
    float asymptote_slip = 0.8f;
    float asymptote_value = 0.5f;
    float stiffness = 1.0f;

    /// Force per unit load at |slip|, stiffness included.
    float Evaluate(float slip) const;
};

/// Spring of the suspension.
struct SuspensionSpring {
    /// N/m.
    float spring = 35000;
    /// N·s/m.
    float damper = 4500;
    /// Where the spring is relaxed, along the travel: 0 fully compressed … 1 fully extended.
    float target_position = 0.5f;
};

/// The ground under a wheel, valid while the wheel is grounded.
struct WheelHit {
    Vec3 point;
    Vec3 normal;
    /// Rolling direction along the ground, after steering.
    Vec3 forward_dir;
    /// To the wheel's right along the ground.
    Vec3 sideways_dir;
    /// Suspension force pushing the body, N.
    float force = 0;
    /// (wheel surface speed − ground speed) / reference speed; positive when spinning.
    float forward_slip = 0;
    /// Sideways ground speed / reference speed; positive when sliding right.
    float sideways_slip = 0;
    /// Tyre force along forward_dir on the body, N; positive drives, negative brakes.
    float forward_force = 0;
    Ref<Collider> collider;
};

class WheelCollider : public Cloneable<WheelCollider> {
public:
    WheelCollider() = default;
    WheelCollider(const WheelCollider& other);
    ~WheelCollider() override;

    /// m.
    float radius = 0.5f;
    /// kg; sets the wheel's spin inertia (a solid disc, ½·m·r²).
    float mass = 20;
    /// Travel of the suspension, m.
    float suspension_distance = 0.3f;
    /// Tyre forces act this far above the ground contact along the suspension axis, m.
    float force_app_point_distance = 0;
    SuspensionSpring suspension_spring;
    /// Along the rolling direction.
    WheelFrictionCurve forward_friction;
    /// Across the rolling direction.
    WheelFrictionCurve sideways_friction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    /// N·m; positive drives forward.
    float motor_torque = 0;
    /// N·m, 0 or more; holds the wheel still up to this torque.
    float brake_torque = 0;
    /// Degrees about the suspension axis; positive turns right.
    float steer_angle = 0;

    /// Revolutions per minute of the last step; positive rolling forward.
    float rpm() const { return rpm_; }
    bool is_grounded() const { return grounded_; }
    /// Fills `hit` and returns true while grounded; false (hit untouched) in the air.
    bool GetGroundHit(WheelHit& hit) const;
    /// Suspension compression of the last step, 0 … suspension_distance, m.
    float compression() const { return compression_; }
    /// World pose of the wheel centre after the last step (for the visual wheel).
    void GetWorldPose(Vec3& position, Quat& rotation) const;

    std::string_view type_name() const override { return "WheelCollider"; }
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    float rpm_ = 0;
    float omega_ = 0;       // rad/s
    float spin_angle_ = 0;  // degrees
    float compression_ = 0;
    bool grounded_ = false;
    WheelHit hit_;
    Vec3 center_;
    Quat rotation_;
    PhysicsWorld* physics_ = nullptr;
    void* handle_ = nullptr;
};

}  // namespace engine
