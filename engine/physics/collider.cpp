/*
 * Ties a collider's registration to its lifetime: enabling hands it to the PhysicsWorld, while
 * disabling or destruction takes it out, a non-null physics_ meaning registered.
 */
#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace engine {

// The registration pointer and backend handle stay null in a copy, so it registers on its own when
// enabled and cannot remove the original's record.
Collider::Collider(const Collider& other)
    : Component(other),
      is_trigger(other.is_trigger),
      center(other.center),
      friction(other.friction),
      bounciness(other.bounciness) {}

Collider::~Collider() {
    if (physics_)
        physics_->RemoveCollider(*this);
}

Rigidbody* Collider::attached_rigidbody() const {
    return physics_ ? physics_->AttachedBody(*this) : nullptr;
}

void Collider::OnEnable() {
    PhysicsWorld* physics = world().Get<PhysicsWorld>();
    if (physics && !physics_)
        physics->AddCollider(*this);
}

void Collider::OnDisable() {
    if (physics_)
        physics_->RemoveCollider(*this);
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    auto m = std::make_shared<TriangleMesh>();
    m->vertices = std::move(vertices);
    m->indices = std::move(indices);
    mesh = std::move(m);
}

}  // namespace engine
