// Collider shapes: built from the collider's parameters and world scale, rebuilt when they
// change, and static and trigger colliders placed where their transform moved.

#include <algorithm>
#include <cmath>

#include "engine/bullet/bullet_physics_world.h"

namespace engine::bullet {

namespace {

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

}  // namespace

// Refreshes the collider's cached world pose and scale unless its transform moved.
static void ReadPose(ColliderRec& c) {
    const Transform& t = c.object->transform();
    uint64_t version = t.version();
    if (version == c.pose_seen)
        return;
    c.world_position = t.position();
    c.world_rotation = t.rotation();
    c.world_scale = t.lossy_scale();
    c.pose_seen = c.scale_seen = version;
    // Counts re-reads, not real movement; PollColliders compares it with placed_version to see
    // whether the placement needs another look.
    ++c.pose_version;
}

// Refreshes the cached scale only: parts of a moving body need no pose of their own. The
// cached pose may be left stale; ReadPose checks it afresh.
static void ReadScale(ColliderRec& c) {
    const Transform& t = c.object->transform();
    uint64_t version = t.version();
    if (version == c.scale_seen)
        return;
    c.world_scale = t.lossy_scale();
    c.scale_seen = version;
}

// Gathers what a collider's shape and attachment were made from, so a later difference means a
// rebuild. The vector a is shared by the kinds: a capsule of radius 0.5, height 2 and direction 1
// gives (0.5, 2, 1), a sphere fills x alone. A mesh is known by its address, so one edited in
// place counts as unchanged.
static ShapeKey KeyOf(const Collider& c, Vec3 scale) {
    ShapeKey k;
    k.kind = static_cast<int>(c.shape());
    k.center = c.center;
    k.scale = scale;
    k.trigger = c.is_trigger;
    switch (c.shape()) {
        case ColliderShape::kBox:
            k.a = static_cast<const BoxCollider&>(c).size;
            break;
        case ColliderShape::kSphere:
            k.a.x = static_cast<const SphereCollider&>(c).radius;
            break;
        case ColliderShape::kCapsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            k.a = {cap.radius, cap.height, static_cast<float>(cap.direction)};
            break;
        }
        case ColliderShape::kMesh:
            k.mesh = static_cast<const MeshCollider&>(c).mesh.get();
            break;
    }
    return k;
}

// KeyOf(c, scale) == key, without building the key: this runs for every collider every step.
static bool KeyHolds(const Collider& c, Vec3 scale, const ShapeKey& key) {
    // Must test the same fields as KeyOf: one added there but not here would change without a
    // rebuild.
    const ColliderShape shape = c.shape();
    if (static_cast<int>(shape) != key.kind || c.is_trigger != key.trigger ||
        !(c.center == key.center) || !(scale == key.scale))
        return false;
    switch (shape) {
        case ColliderShape::kBox:
            return static_cast<const BoxCollider&>(c).size == key.a;
        case ColliderShape::kSphere:
            return static_cast<const SphereCollider&>(c).radius == key.a.x;
        case ColliderShape::kCapsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            return cap.radius == key.a.x && cap.height == key.a.y &&
                   static_cast<float>(cap.direction) == key.a.z;
        }
        case ColliderShape::kMesh:
            return static_cast<const MeshCollider&>(c).mesh.get() == key.mesh;
    }
    // Reached only by a kind with no case above, which would then be rebuilt at every poll.
    return false;
}

// Reads the pose first so the key and the shape come from the same scale. The old shape is freed
// here, so a collider in use must be detached beforehand, as PollColliders does.
void BulletPhysicsWorld::BuildShape(ColliderRec& c) {
    ReadPose(c);
    c.key = KeyOf(*c.collider, c.world_scale);
    // The collider's own shape goes first, because a scaled mesh shape points into the shared one.
    c.shape.reset();
    c.mesh_shape.reset();
    Vec3 s = Abs(c.key.scale);
    switch (c.collider->shape()) {
        case ColliderShape::kBox: {
            // Bullet takes half extents. Size (2, 1, 0) at scale (1, -2, 1) gives (1, 1, 0), and
            // the floor below lifts the flat side to 0.001.
            Vec3 half = Scale(Abs(c.key.a), s) * 0.5f;
            half = {std::max(half.x, 0.001f), std::max(half.y, 0.001f), std::max(half.z, 0.001f)};
            c.shape = std::make_unique<btBoxShape>(ToBt(half));
            c.volume = 8 * half.x * half.y * half.z;
            break;
        }
        case ColliderShape::kSphere: {
            // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at
            // scale (1, 3, 2) becomes 1.5.
            float r = std::max(0.001f, std::fabs(c.key.a.x) * std::max({s.x, s.y, s.z}));
            c.shape = std::make_unique<btSphereShape>(r);
            c.volume = 4.0f / 3.0f * kPi * r * r * r;
            break;
        }
        case ColliderShape::kCapsule: {
            int axis = Clamp(static_cast<int>(c.key.a.z), 0, 2);
            float side = axis == 0   ? std::max(s.y, s.z)
                         : axis == 1 ? std::max(s.x, s.z)
                                     : std::max(s.x, s.y);
            float r = std::max(0.001f, std::fabs(c.key.a.x) * side);
            // The collider's height includes both caps, while Bullet's is the distance between
            // their centres. Radius 0.5 and height 2 along y at scale (1, 2, 3) give r = 1.5 and h
            // = 4 - 3 = 1. Where the caps alone exceed the height, h stops at 0 and the capsule is
            // a sphere.
            float h = std::max(0.0f, std::fabs(c.key.a.y) * s[axis] - 2 * r);
            if (axis == 0)
                c.shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (axis == 1)
                c.shape = std::make_unique<btCapsuleShape>(r, h);
            else
                c.shape = std::make_unique<btCapsuleShapeZ>(r, h);
            // The cylinder between the caps plus the two half spheres.
            c.volume = kPi * r * r * (h + 4.0f / 3.0f * r);
            break;
        }
        case ColliderShape::kMesh: {
            auto& mc = static_cast<MeshCollider&>(*c.collider);
            // With no usable triangles both shape pointers stay null, and ShapeOf returns null.
            if (!mc.mesh || mc.mesh->indices.size() < 3 || mc.mesh->vertices.empty())
                break;
            std::shared_ptr<MeshShape> shared;
            // The cache holds weak pointers: colliders using one mesh share its shape, and after
            // the last lets go the lock comes back empty and the shape is made again.
            if (auto it = mesh_cache_.find(mc.mesh.get()); it != mesh_cache_.end())
                shared = it->second.lock();
            if (!shared) {
                shared = MakeMeshShape(mc.mesh, mesh_cache_folder_);
                mesh_cache_[mc.mesh.get()] = shared;
            }
            c.mesh_shape = shared;
            // The wrapper applies this collider's scale to the shared tree without copying it. It
            // holds only a plain pointer, so c.mesh_shape has to keep the shared shape alive.
            if (s != Vec3::One())
                c.shape = std::make_unique<btScaledBvhTriangleMeshShape>(shared->shape.get(),
                                                                         ToBt(c.key.scale));
            c.volume = 0;
            break;
        }
    }
}

btCollisionShape* ShapeOf(ColliderRec& c) {
    // The collider's own shape must be tried first: a scaled mesh has both, and the shared one
    // lacks its scale.
    if (c.shape)
        return c.shape.get();
    return c.mesh_shape ? c.mesh_shape->shape.get() : nullptr;
}

void ColliderWorldPose(ColliderRec& c, Vec3& p, Quat& q) {
    ReadPose(c);
    q = c.world_rotation;
    // The centre is scaled, then rotated, then moved: centre (0, 1, 0) at scale 2, unrotated, on
    // an object at (10, 0, 0) lands at (10, 2, 0).
    p = c.world_position + q * Scale(c.collider->center, c.key.scale);
}

void BulletPhysicsWorld::PollColliders() {
    std::vector<ColliderRec*> reshaped;
    for (ColliderRec* c : collider_order_) {
        // Parts of a body are placed from the body; only their scale matters here.
        if (c->body)
            ReadScale(*c);
        else
            ReadPose(*c);
        // A changed collider skips the placement below, as it is detached, rebuilt and attached
        // again after the walk.
        if (!KeyHolds(*c->collider, c->world_scale, c->key)) {
            reshaped.push_back(c);
            continue;
        }
        // An unchanged cached pose means an unchanged placement; attached triggers follow
        // their body.
        if (!c->object_bt || c->body || c->placed_version == c->pose_version)
            continue;
        // Marked before the poses are compared, so a transform rewritten with the same values
        // costs one comparison and not one every step.
        c->placed_version = c->pose_version;
        Quat q = c->world_rotation;
        Vec3 p = c->world_position + q * Scale(c->collider->center, c->key.scale);
        if (!SamePose(p, q, c->last_position, c->last_rotation)) {
            c->last_position = p;
            c->last_rotation = q;
            c->object_bt->setWorldTransform(ToBt(p, q));
            // The broadphase keeps its own box for the object; refreshing it now lets queries made
            // before the next step find the collider in its new place.
            dynamics_->updateSingleAabb(c->object_bt.get());
        }
    }
    for (ColliderRec* c : reshaped) {
        // Detaching comes first because BuildShape frees the shape that the world or the body may
        // still be using.
        DetachCollider(*c);
        BuildShape(*c);
        AttachCollider(*c);
    }
}

}  // namespace engine::bullet
