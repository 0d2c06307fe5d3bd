#pragma once
// Collision shapes as components. A collider belongs to the nearest live rigid body on its
// object or above it; without one it is static geometry. Changing a shape field takes effect
// at the next physics step.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

enum class ColliderShape { kBox, kSphere, kCapsule, kMesh };

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& other);
    ~Collider() override;

    /// Triggers report overlaps (enter/stay/exit) and never push anything.
    bool is_trigger = false;
    /// Offset of the shape from the object's origin, local metres.
    Vec3 center;
    /// Coulomb friction of the surface, 0 … 1 and more.
    float friction = 0.6f;
    /// Restitution, 0 (no bounce) … 1.
    float bounciness = 0;

    virtual ColliderShape shape() const = 0;
    /// The rigid body this collider moves with, or null for static geometry or when not live.
    Rigidbody* attached_rigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;  // the world this collider is registered with
    void* handle_ = nullptr;           // the backend's record
};

class BoxCollider : public Cloneable<BoxCollider, Collider> {
public:
    /// Full edge lengths, local metres (scaled by the object's scale).
    Vec3 size = Vec3::One();
    ColliderShape shape() const override { return ColliderShape::kBox; }
    std::string_view type_name() const override { return "BoxCollider"; }
};

class SphereCollider : public Cloneable<SphereCollider, Collider> {
public:
    /// Local metres, scaled by the largest scale axis.
    float radius = 0.5f;
    ColliderShape shape() const override { return ColliderShape::kSphere; }
    std::string_view type_name() const override { return "SphereCollider"; }
};

class CapsuleCollider : public Cloneable<CapsuleCollider, Collider> {
public:
    /// Local metres.
    float radius = 0.5f;
    /// Total length including both caps, local metres.
    float height = 2;
    /// Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    int direction = 1;
    ColliderShape shape() const override { return ColliderShape::kCapsule; }
    std::string_view type_name() const override { return "CapsuleCollider"; }
};

/// Triangle soup for a mesh collider; shared by copies of the collider, never changed in place.
struct TriangleMesh {
    std::vector<Vec3> vertices;
    /// Three indices per triangle into `vertices`.
    std::vector<uint32_t> indices;
};

/// Static triangle geometry (roads, buildings). On a non-kinematic rigid body it is ignored
/// with an error line: moving bodies need convex shapes.
class MeshCollider : public Cloneable<MeshCollider, Collider> {
public:
    /// The triangles; null means no shape.
    std::shared_ptr<const TriangleMesh> mesh;
    /// Convenience: copies the arrays into a new shared mesh.
    void SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    ColliderShape shape() const override { return ColliderShape::kMesh; }
    std::string_view type_name() const override { return "MeshCollider"; }
};

}  // namespace engine
