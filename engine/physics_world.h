#pragma once
// The physics service: rigid bodies, colliders, wheels, joints, triggers and queries. One backend
// is chosen at start-up and handed to the world with World::Provide<PhysicsWorld>(…); physics
// components find it with world().Get<PhysicsWorld>() when they go live.
//
// Each PhysicsStep: transforms the game moved are pushed in, wheels and forces act, the world
// steps, poses are written back to the transforms, and then trigger and collision callbacks
// run, one per collider pair, in a stable order. Which layers meet comes from World::layers().

#include <cmath>
#include <vector>

#include "engine/character_joint.h"
#include "engine/collider.h"
#include "engine/collision.h"
#include "engine/handle.h"
#include "engine/layers.h"
#include "engine/math.h"
#include "engine/rigidbody.h"
#include "engine/subsystem.h"
#include "engine/wheel_collider.h"

namespace engine {

/// Whether a query sees trigger colliders.
enum class QueryTriggers { kIgnore, kCollide };

struct RaycastHit {
    Vec3 point;
    /// Surface normal at the hit, unit.
    Vec3 normal;
    /// From the ray's origin, m.
    float distance = 0;
    Ref<Collider> collider;
    /// The hit collider's body; empty for static geometry.
    Ref<Rigidbody> rigidbody;
};

class PhysicsWorld : public Subsystem {
public:
    ~PhysicsWorld() override = default;

    /// m/s², default (0, −9.81, 0).
    virtual Vec3 gravity() const = 0;
    virtual void SetGravity(Vec3 gravity) = 0;

    /// Closest hit along `direction` (need not be unit) within `max_distance` metres on the
    /// layers in `mask`. False, and `hit` untouched, when nothing is hit.
    virtual bool Raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit& hit,
                         LayerMask mask = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::kIgnore) = 0;
    /// Colliders overlapping an oriented box (centre and half extents in metres), each once,
    /// in registration order.
    virtual std::vector<Collider*> OverlapBox(Vec3 center, Vec3 half_extents,
                                              Quat orientation = Quat::Identity(),
                                              LayerMask mask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::kIgnore) = 0;
    /// Whether anything on `mask` overlaps the box: OverlapBox(…) non-empty, without collecting.
    virtual bool CheckBox(Vec3 center, Vec3 half_extents, Quat orientation = Quat::Identity(),
                          LayerMask mask = kAllLayers,
                          QueryTriggers triggers = QueryTriggers::kIgnore) = 0;
    /// Pushes moved transforms into the simulation now, for queries made before the next step.
    virtual void SyncTransforms() = 0;

    // --- Called by the physics components as they go live and dormant ---
    virtual void AddCollider(Collider& collider) = 0;
    /// Delivers the exits of every pair the collider is in, at once.
    virtual void RemoveCollider(Collider& collider) = 0;
    virtual void AddBody(Rigidbody& body) = 0;
    virtual void RemoveBody(Rigidbody& body) = 0;
    virtual void AddWheel(WheelCollider& wheel) = 0;
    virtual void RemoveWheel(WheelCollider& wheel) = 0;
    virtual void AddJoint(CharacterJoint& joint) = 0;
    virtual void RemoveJoint(CharacterJoint& joint) = 0;

    /// Keeps two live bodies' solid colliders from touching each other (or lets them again).
    /// Forgotten once either body leaves the world.
    virtual void IgnoreCollision(Rigidbody& a, Rigidbody& b, bool ignore = true) = 0;
    /// The rigid body a registered collider moves with, or null.
    virtual Rigidbody* AttachedBody(const Collider& collider) const = 0;

protected:
    // Backends reach the components' runtime state through these.
    static void*& Handle(Collider& c) { return c.handle_; }
    static void* Handle(const Collider& c) { return c.handle_; }
    static PhysicsWorld*& Owner(Collider& c) { return c.physics_; }
    static void*& Handle(Rigidbody& b) { return b.handle_; }
    static void* Handle(const Rigidbody& b) { return b.handle_; }
    static PhysicsWorld*& Owner(Rigidbody& b) { return b.physics_; }
    static PhysicsWorld*& Owner(WheelCollider& w) { return w.physics_; }
    static void*& Handle(CharacterJoint& j) { return j.handle_; }
    static PhysicsWorld*& Owner(CharacterJoint& j) { return j.physics_; }
    static Rigidbody::Pending& PendingOf(Rigidbody& b) { return b.pending_; }
    /// Writes what a step produced back into the component.
    static void Publish(Rigidbody& b, Vec3 velocity, Vec3 angular_velocity, Vec3 world_com,
                        bool sleeping) {
        b.velocity_ = velocity;
        b.angular_velocity_ = angular_velocity;
        b.world_com_ = world_com;
        b.sleeping_ = sleeping;
    }
    /// A body outside the simulation has no pose of its own: it reads its transform's.
    static void SetFollowsTransform(Rigidbody& b, bool follows) { b.follows_transform_ = follows; }
    static void PublishCentroid(Rigidbody& b, Vec3 local) {
        if (!b.center_of_mass_set_)
            b.center_of_mass_ = local;
    }
    static void*& Handle(WheelCollider& w) { return w.handle_; }
    /// The wheel's spin rate in rad/s, kept between steps.
    static float& Omega(WheelCollider& w) { return w.omega_; }
    static void Publish(WheelCollider& w, bool grounded, const WheelHit& hit, float compression,
                        Vec3 center, Quat rotation) {
        w.grounded_ = grounded;
        if (grounded)
            w.hit_ = hit;
        w.compression_ = compression;
        w.rpm_ = w.omega_ * 60.0f / (2.0f * kPi);
        w.center_ = center;
        w.rotation_ = rotation;
    }
    static float& SpinAngle(WheelCollider& w) { return w.spin_angle_; }
};

}  // namespace engine
