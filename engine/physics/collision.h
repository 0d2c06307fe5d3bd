#pragma once
// What a collision callback is told about the other side of a contact.

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/handle.h"

namespace engine {

class Collider;
class Rigidbody;

/// One contact point between two colliders, in world space.
struct ContactPoint {
    Vec3 point;
    /// Points from the other collider towards this one.
    Vec3 normal;
    /// Negative while the shapes overlap, metres.
    float separation = 0;
};

/// Handed to OnCollisionEnter/Exit. The refs may read empty in an exit caused by a destroy.
struct Collision {
    /// The other collider.
    Ref<Collider> collider;
    /// The other collider's rigid body; empty for static geometry.
    Ref<Rigidbody> rigidbody;
    /// Velocity of the other side minus this side's, m/s, taken before the step that made the
    /// contact; zero in exits.
    Vec3 relative_velocity;
    /// Total impulse the solver applied to this side in the last step, N·s.
    Vec3 impulse;
    /// Contact points of the last step; empty in exits.
    std::vector<ContactPoint> contacts;
};

}  // namespace engine
