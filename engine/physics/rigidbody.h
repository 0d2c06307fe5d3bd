#pragma once
// A rigid body as a component: the physics world moves its object every step. Colliders on the
// object and on its children (down to the next rigid body) form its shape.
//
// State set here (velocities, forces, moves, settings) reaches the simulation at the next
// physics step; state read here is what the last step produced.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode {
    kForce,           ///< N, applied over the next step, mass-dependent
    kAcceleration,    ///< m/s², applied over the next step, mass-independent
    kImpulse,         ///< N·s, at once
    kVelocityChange,  ///< m/s, at once, mass-independent
};

/// Bits of Rigidbody::constraints. Position freezes are in world axes; rotation freezes are
/// about the body's own axes, so a frozen Z keeps a bike from rolling whichever way it faces.
enum RigidbodyConstraints : uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody : public Cloneable<Rigidbody> {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    /// kg, above 0.
    float mass = 1;
    /// Linear damping, 1/s (0 = none).
    float drag = 0;
    /// Angular damping, 1/s.
    float angular_drag = 0.05f;
    bool use_gravity = true;
    /// Kinematic bodies follow their transform (or MovePosition/MoveRotation) and push others
    /// without being pushed.
    bool is_kinematic = false;
    /// RigidbodyConstraints bits.
    uint32_t constraints = kFreezeNone;
    /// Angular speed ceiling, rad/s.
    float max_angular_velocity = 50;

    /// Centre of mass in the object's local frame; the colliders' centroid unless set.
    Vec3 center_of_mass() const { return center_of_mass_; }
    void SetCenterOfMass(Vec3 local);
    /// Goes back to the colliders' centroid.
    void ResetCenterOfMass();
    bool center_of_mass_set() const { return center_of_mass_set_; }
    Vec3 world_center_of_mass() const;

    /// World m/s.
    Vec3 velocity() const { return velocity_; }
    void SetVelocity(Vec3 v);
    /// World rad/s.
    Vec3 angular_velocity() const { return angular_velocity_; }
    void SetAngularVelocity(Vec3 w);
    /// Velocity of a world point moving with the body, m/s.
    Vec3 GetPointVelocity(Vec3 world_point) const;

    void AddForce(Vec3 force, ForceMode mode = ForceMode::kForce);
    /// Force in the body's local axes.
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::kForce);
    /// World torque, N·m (or the matching unit of the mode).
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::kForce);
    void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::kForce);
    /// World force at a world point: adds the torque about the centre of mass.
    void AddForceAtPosition(Vec3 force, Vec3 world_point, ForceMode mode = ForceMode::kForce);

    /// Moves the body to a world position at the next step: a kinematic body sweeps there and
    /// pushes what is in its way, a dynamic one is placed there keeping its velocity.
    void MovePosition(Vec3 position);
    /// Turns the body to a world rotation at the next step, as MovePosition.
    void MoveRotation(Quat rotation);

    bool IsSleeping() const { return sleeping_; }
    void Sleep();
    void WakeUp();

    std::string_view type_name() const override { return "Rigidbody"; }
    void OnEnable() override;
    void OnDisable() override;

    /// Pending input for the next step; the physics backend consumes it.
    struct Pending {
        Vec3 force;            // N
        Vec3 torque;           // N·m
        Vec3 acceleration;     // m/s²
        Vec3 angular_accel;    // rad/s²
        Vec3 impulse;          // N·s
        Vec3 angular_impulse;  // N·m·s
        Vec3 velocity_change;  // m/s
        Vec3 angular_velocity_change;
        struct PointForce {
            Vec3 force, point;
            ForceMode mode;
        };
        std::vector<PointForce> point_forces;
        std::optional<Vec3> move_position;
        std::optional<Quat> move_rotation;
        bool velocity_set = false;
        bool angular_velocity_set = false;
        bool wake = false;
        bool sleep = false;
        bool center_of_mass_changed = false;
        bool any = false;
    };

private:
    friend class PhysicsWorld;
    Vec3 velocity_;
    Vec3 angular_velocity_;
    Vec3 center_of_mass_;
    Vec3 world_com_;
    bool center_of_mass_set_ = false;
    bool sleeping_ = false;
    bool follows_transform_ = false;
    Pending pending_;
    PhysicsWorld* physics_ = nullptr;
    void* handle_ = nullptr;
};

}  // namespace engine
