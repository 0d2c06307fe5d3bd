#include "engine/bullet/bullet_physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/bullet/bullet_physics.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {

std::unique_ptr<PhysicsWorld> CreateBulletPhysics(World& world) {
    return std::make_unique<bullet::BulletPhysicsWorld>(world);
}

}  // namespace engine

namespace engine::bullet {

namespace {

// Pairs the layer matrix keeps apart never reach the narrow phase.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const BulletPhysicsWorld& w) : world_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world_.PairAllowed(
            BulletPhysicsWorld::RecOf(static_cast<btCollisionObject*>(p0->m_clientObject)),
            BulletPhysicsWorld::RecOf(static_cast<btCollisionObject*>(p1->m_clientObject)));
    }

private:
    const BulletPhysicsWorld& world_;
};

// Re-checks the filter every step, so layer and matrix changes apply to cached pairs too.
class Dispatcher final : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* c, const BulletPhysicsWorld& w)
        : btCollisionDispatcher(c), world_(w) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        const ObjectRec* ra = BulletPhysicsWorld::RecOf(a);
        const ObjectRec* rb = BulletPhysicsWorld::RecOf(b);
        // Query objects (no record) are filtered by their own callbacks.
        if (!ra || !rb)
            return btCollisionDispatcher::needsCollision(a, b);
        return btCollisionDispatcher::needsCollision(a, b) && world_.PairAllowed(ra, rb);
    }

private:
    const BulletPhysicsWorld& world_;
};

// Static colliders and triggers have their boxes updated where they are placed, when they move;
// Bullet would redo every active one each step, and triggers stay active for the narrow phase.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            const ObjectRec* rec = BulletPhysicsWorld::RecOf(o);
            if (rec && rec->kind != RecKind::kBody)
                continue;
            if (m_forceUpdateAllAabbs || o->isActive())
                updateSingleAabb(o);
        }
    }
};

bool SmoothMeshEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                     const btCollisionObjectWrapper* w1, int part1, int index1) {
    // Each call only acts when its second wrapper is a mesh triangle.
    btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
    return true;
}

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

bool SamePose(Vec3 p, Quat q, Vec3 p2, Quat q2) {
    return p == p2 && q == q2;
}

}  // namespace

void PreTick(btDynamicsWorld* w, btScalar dt) {
    auto* self = static_cast<BulletPhysicsWorld*>(w->getWorldUserInfo());
    for (BodyRec* b : self->body_order_) {
        if (!b->in_world)
            continue;
        btRigidBody& body = *b->body;
        b->pre_step = body.getWorldTransform();
        if (b->kinematic) {
            self->SimulateWheels(*b, dt);
            continue;
        }
        // Drag as 1 / (1 + c·dt): never reverses a velocity, whatever the coefficient.
        Rigidbody& rb = *b->rb;
        if (rb.drag > 0)
            body.setLinearVelocity(body.getLinearVelocity() / (1 + rb.drag * dt));
        if (rb.angular_drag > 0)
            body.setAngularVelocity(body.getAngularVelocity() / (1 + rb.angular_drag * dt));
        self->ProjectFrozenAxes(*b);
        self->SimulateWheels(*b, dt);
    }
}

void PostTick(btDynamicsWorld* w, btScalar) {
    auto* self = static_cast<BulletPhysicsWorld*>(w->getWorldUserInfo());
    for (BodyRec* b : self->body_order_) {
        if (b->kinematic || !b->in_world)
            continue;
        btRigidBody& body = *b->body;
        self->ProjectFrozenAxes(*b);
        self->HoldFrozenAngles(*b);
        btVector3 av = body.getAngularVelocity();
        float max_w = std::max(0.0f, b->rb->max_angular_velocity);
        if (av.length2() > max_w * max_w)
            body.setAngularVelocity(av.normalized() * max_w);
        self->SweepContinuous(*b);
    }
}

BulletPhysicsWorld::BulletPhysicsWorld(World& world) : world_(world) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    filter_ = std::make_unique<PairFilter>(*this);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                config_.get());
    dynamics_->setGravity(ToBt(gravity_));
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->setInternalTickCallback(&PreTick, this, true);
    dynamics_->setInternalTickCallback(&PostTick, this, false);
    dynamics_->setWorldUserInfo(this);
    gContactAddedCallback = &SmoothMeshEdges;
}

BulletPhysicsWorld::~BulletPhysicsWorld() {
    // Components that outlive the service must not call back into it. Constraints go first:
    // they point at the bodies.
    RemoveAllJoints();
    for (auto& [c, rec] : colliders_) {
        Owner(*rec->collider) = nullptr;
        Handle(*rec->collider) = nullptr;
        if (rec->object_bt)
            dynamics_->removeCollisionObject(rec->object_bt.get());
    }
    for (auto& [r, rec] : bodies_) {
        Owner(*rec->rb) = nullptr;
        Handle(*rec->rb) = nullptr;
        if (rec->in_world)
            dynamics_->removeRigidBody(rec->body.get());
    }
    for (auto& [w, rec] : wheels_) {
        Owner(*rec->wheel) = nullptr;
        Handle(*rec->wheel) = nullptr;
    }
    colliders_.clear();
    bodies_.clear();
    wheels_.clear();
}

void BulletPhysicsWorld::SetGravity(Vec3 g) {
    gravity_ = g;
    dynamics_->setGravity(ToBt(g));
    for (BodyRec* b : body_order_) ApplyMassProps(*b);
}

// --- Rules --------------------------------------------------------------------------

int BulletPhysicsWorld::LayerOf(const ObjectRec* rec) const {
    if (rec->kind == RecKind::kBody)
        return rec->body->object->layer;
    return rec->collider->object->layer;
}

bool BulletPhysicsWorld::PairAllowed(const ObjectRec* a, const ObjectRec* b) const {
    if (!a || !b)
        return false;
    if (a->body && a->body == b->body)
        return false;
    if (!ignored_.empty() && a->kind == RecKind::kBody && b->kind == RecKind::kBody &&
        ignored_.count(std::minmax<const BodyRec*>(a->body, b->body)))
        return false;
    bool a_trigger = a->kind == RecKind::kTrigger, b_trigger = b->kind == RecKind::kTrigger;
    if (a_trigger || b_trigger) {
        if (!a->body && !b->body)
            return false;  // a trigger needs a body on one side
    } else {
        bool a_dynamic = a->kind == RecKind::kBody && !a->body->kinematic;
        bool b_dynamic = b->kind == RecKind::kBody && !b->body->kinematic;
        if (!a_dynamic && !b_dynamic)
            return false;
        if (a->kind == RecKind::kBody && a->body->solids.empty())
            return false;
        if (b->kind == RecKind::kBody && b->body->solids.empty())
            return false;
    }
    return world_.layers().Collides(LayerOf(a), LayerOf(b));
}

ColliderRec* BulletPhysicsWorld::ColliderAt(const ObjectRec* rec, int index) {
    if (!rec)
        return nullptr;
    if (rec->kind != RecKind::kBody)
        return rec->collider;
    const auto& solids = rec->body->solids;
    if (index >= 0 && index < static_cast<int>(solids.size()))
        return solids[index];
    return solids.size() == 1 ? solids[0] : nullptr;
}

Rigidbody* BulletPhysicsWorld::AttachedBody(const Collider& collider) const {
    auto it = colliders_.find(&collider);
    if (it == colliders_.end() || !it->second->body)
        return nullptr;
    return it->second->body->rb;
}

// --- Poses and shapes ---------------------------------------------------------------

btTransform BulletPhysicsWorld::ObjectPose(GameObject& o) const {
    return ToBt(o.transform().position(), o.transform().rotation());
}

btTransform BulletPhysicsWorld::BodyPoseFromObject(BodyRec& b) const {
    return ObjectPose(*b.object) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
}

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
    return false;
}

void BulletPhysicsWorld::BuildShape(ColliderRec& c) {
    ReadPose(c);
    c.key = KeyOf(*c.collider, c.world_scale);
    c.shape.reset();
    c.mesh_shape.reset();
    Vec3 s = Abs(c.key.scale);
    switch (c.collider->shape()) {
        case ColliderShape::kBox: {
            Vec3 half = Scale(Abs(c.key.a), s) * 0.5f;
            half = {std::max(half.x, 0.001f), std::max(half.y, 0.001f), std::max(half.z, 0.001f)};
            c.shape = std::make_unique<btBoxShape>(ToBt(half));
            c.volume = 8 * half.x * half.y * half.z;
            break;
        }
        case ColliderShape::kSphere: {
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
            float h = std::max(0.0f, std::fabs(c.key.a.y) * s[axis] - 2 * r);
            if (axis == 0)
                c.shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (axis == 1)
                c.shape = std::make_unique<btCapsuleShape>(r, h);
            else
                c.shape = std::make_unique<btCapsuleShapeZ>(r, h);
            c.volume = kPi * r * r * (h + 4.0f / 3.0f * r);
            break;
        }
        case ColliderShape::kMesh: {
            auto& mc = static_cast<MeshCollider&>(*c.collider);
            if (!mc.mesh || mc.mesh->indices.size() < 3 || mc.mesh->vertices.empty())
                break;
            std::shared_ptr<MeshShape> shared;
            if (auto it = mesh_cache_.find(mc.mesh.get()); it != mesh_cache_.end())
                shared = it->second.lock();
            if (!shared) {
                shared = std::make_shared<MeshShape>();
                shared->data = mc.mesh;
                const TriangleMesh& m = *mc.mesh;
                int triangles = static_cast<int>(m.indices.size() / 3);
                // Bullet reads the arrays in place; `data` keeps them alive.
                shared->array = std::make_unique<btTriangleIndexVertexArray>(
                    triangles, reinterpret_cast<int*>(const_cast<uint32_t*>(m.indices.data())),
                    static_cast<int>(3 * sizeof(uint32_t)), static_cast<int>(m.vertices.size()),
                    const_cast<btScalar*>(&m.vertices[0].x), static_cast<int>(sizeof(Vec3)));
                shared->shape = std::make_unique<btBvhTriangleMeshShape>(shared->array.get(), true);
                shared->edges = std::make_unique<btTriangleInfoMap>();
                btGenerateInternalEdgeInfo(shared->shape.get(), shared->edges.get());
                mesh_cache_[mc.mesh.get()] = shared;
            }
            c.mesh_shape = shared;
            if (s != Vec3::One())
                c.shape = std::make_unique<btScaledBvhTriangleMeshShape>(shared->shape.get(),
                                                                         ToBt(c.key.scale));
            c.volume = 0;
            break;
        }
    }
}

static btCollisionShape* ShapeOf(ColliderRec& c) {
    if (c.shape)
        return c.shape.get();
    return c.mesh_shape ? c.mesh_shape->shape.get() : nullptr;
}

static void ColliderWorldPose(ColliderRec& c, Vec3& p, Quat& q) {
    ReadPose(c);
    q = c.world_rotation;
    p = c.world_position + q * Scale(c.collider->center, c.key.scale);
}

BodyRec* BulletPhysicsWorld::FindBodyFor(GameObject& object) const {
    for (GameObject* o = &object; o; o = o->transform().parent())
        if (auto it = body_by_object_.find(o); it != body_by_object_.end())
            return it->second;
    return nullptr;
}

void BulletPhysicsWorld::AttachCollider(ColliderRec& c) {
    c.body = FindBodyFor(*c.object);
    c.child_index = -1;
    btCollisionShape* shape = ShapeOf(c);
    if (!shape)
        return;
    if (c.body && !c.collider->is_trigger) {
        if (c.collider->shape() == ColliderShape::kMesh && !c.body->rb->is_kinematic) {
            Log::Error("MeshCollider on '" + c.object->name +
                       "' ignored: a moving rigid body needs convex colliders");
            return;
        }
        c.body->solids.push_back(&c);
        RebuildBody(*c.body);
        return;
    }
    c.rec.kind = c.collider->is_trigger ? RecKind::kTrigger : RecKind::kStatic;
    c.rec.body = c.body;
    c.rec.collider = &c;
    c.object_bt = std::make_unique<btCollisionObject>();
    c.object_bt->setCollisionShape(shape);
    c.object_bt->setUserPointer(&c.rec);
    c.object_bt->setFriction(c.collider->friction);
    c.object_bt->setRestitution(c.collider->bounciness);
    ColliderWorldPose(c, c.last_position, c.last_rotation);
    c.placed_version = c.pose_version;
    c.object_bt->setWorldTransform(ToBt(c.last_position, c.last_rotation));
    if (c.collider->is_trigger) {
        c.object_bt->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                       (c.body ? btCollisionObject::CF_KINEMATIC_OBJECT
                                               : btCollisionObject::CF_STATIC_OBJECT));
        c.object_bt->setActivationState(DISABLE_DEACTIVATION);
        if (c.body)
            c.body->triggers.push_back(&c);
    } else {
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        // A box sliding over a triangle mesh otherwise trips on the edges between triangles.
        if (c.mesh_shape)
            flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        c.object_bt->setCollisionFlags(flags);
        c.object_bt->setActivationState(ISLAND_SLEEPING);
    }
    dynamics_->addCollisionObject(c.object_bt.get());
}

void BulletPhysicsWorld::DetachCollider(ColliderRec& c) {
    if (c.object_bt) {
        dynamics_->removeCollisionObject(c.object_bt.get());
        c.object_bt.reset();
    }
    if (c.body) {
        BodyRec& b = *c.body;
        std::erase(b.triggers, &c);
        if (std::find(b.solids.begin(), b.solids.end(), &c) != b.solids.end()) {
            std::erase(b.solids, &c);
            RebuildBody(b);
        }
    }
    c.body = nullptr;
}

void BulletPhysicsWorld::ApplyMassProps(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    float mass = std::max(rb.mass, 1e-4f);
    b.applied_mass = rb.mass;
    b.applied_constraints = rb.constraints;
    b.applied_gravity = rb.use_gravity;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setActivationState(DISABLE_DEACTIVATION);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // Inertia of the solids about the centre of mass, mass shared by volume. Products of
        // inertia are dropped: Bullet keeps a diagonal tensor in the body frame.
        float total_volume = 0;
        for (ColliderRec* c : b.solids) total_volume += c->volume;
        btVector3 diag(0, 0, 0);
        for (ColliderRec* c : b.solids) {
            float share = total_volume > 0 ? mass * c->volume / total_volume
                                           : mass / static_cast<float>(b.solids.size());
            btVector3 own;
            ShapeOf(*c)->calculateLocalInertia(share, own);
            btMatrix3x3 r(ToBt(c->local_rotation));
            btMatrix3x3 tensor = r.scaled(own) * r.transpose();
            btVector3 d = ToBt(c->local_center - b.com);
            for (int i = 0; i < 3; ++i)
                diag[i] += tensor[i][i] + share * (d.length2() - d[i] * d[i]);
        }
        if (b.solids.empty())
            diag = btVector3(mass, mass, mass) / 6.0f;  // a 1 m cube
        for (int i = 0; i < 3; ++i) diag[i] = std::max(diag[i], 1e-6f * mass);
        if (rb.constraints & kFreezeRotationX)
            diag[0] = 0;
        if (rb.constraints & kFreezeRotationY)
            diag[1] = 0;
        if (rb.constraints & kFreezeRotationZ)
            diag[2] = 0;
        b.local_inertia = diag;
        body.setMassProps(mass, diag);
        body.setCollisionFlags(flags);
        body.setActivationState(b.wheels.empty() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
    }
    body.setLinearFactor(btVector3(rb.constraints & kFreezePositionX ? 0 : 1,
                                   rb.constraints & kFreezePositionY ? 0 : 1,
                                   rb.constraints & kFreezePositionZ ? 0 : 1));
    if (rb.use_gravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(gravity_));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.updateInertiaTensor();
}

void BulletPhysicsWorld::RebuildBody(BodyRec& b) {
    DropConstraints(b);
    if (b.in_world) {
        dynamics_->removeRigidBody(b.body.get());
        b.in_world = false;
    }
    Rigidbody& rb = *b.rb;
    b.kinematic = rb.is_kinematic;
    btTransform obj = ObjectPose(*b.object);
    btTransform inv = obj.inverse();
    Vec3 centroid;
    float total_volume = 0;
    for (ColliderRec* c : b.solids) {
        Vec3 p;
        Quat q;
        ColliderWorldPose(*c, p, q);
        btTransform rel = inv * ToBt(p, q);
        c->local_center = FromBt(rel.getOrigin());
        c->local_rotation = FromBt(rel.getRotation());
        centroid += c->local_center * c->volume;
        total_volume += c->volume;
    }
    if (rb.center_of_mass_set()) {
        b.com = Scale(rb.center_of_mass(), b.object->transform().lossy_scale());
    } else {
        b.com = total_volume > 0 ? centroid / total_volume : Vec3::Zero();
        PublishCentroid(rb, b.com);
    }
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (size_t i = 0; i < b.solids.size(); ++i) {
        ColliderRec* c = b.solids[i];
        c->child_index = static_cast<int>(i);
        b.compound->addChildShape(ToBt(c->local_center - b.com, c->local_rotation), ShapeOf(*c));
    }
    btCollisionShape* shape = b.compound.get();
    if (b.solids.empty()) {
        if (!b.point_shape)
            b.point_shape = std::make_unique<btSphereShape>(0.05f);
        shape = b.point_shape.get();
    }
    b.body->setCollisionShape(shape);
    int flags = b.body->getCollisionFlags();
    if (b.solids.empty())
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.body->setCollisionFlags(flags);
    if (!b.solids.empty()) {
        b.body->setFriction(b.solids[0]->collider->friction);
        b.body->setRestitution(b.solids[0]->collider->bounciness);
    }
    // The box that stands in for the whole shape in trigger sweeps.
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    b.sweep_center = (lo + hi) * 0.5f;
    b.sweep_half = (hi - lo) * 0.5f;
    b.child_half.clear();
    for (ColliderRec* c : b.solids) {
        ShapeOf(*c)->getAabb(btTransform::getIdentity(), lo, hi);
        b.child_half.push_back((hi - lo) * 0.5f);
    }
    b.sweep_box = std::make_unique<btBoxShape>(b.sweep_half);
    ApplyMassProps(b);
    btTransform pose = obj * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.pre_step = pose;
    b.synced_position = b.object->transform().position();
    b.synced_rotation = b.object->transform().rotation();
    RecordFrozenAngles(b);
    if (Inert(b))
        SetFollowsTransform(*b.rb, true);
    else
        Enter(b);
}

bool BulletPhysicsWorld::Inert(const BodyRec& b) const {
    if (!b.kinematic || !b.solids.empty() || !b.triggers.empty() || !b.wheels.empty())
        return false;
    const Rigidbody::Pending& p = PendingOf(*b.rb);
    if (p.move_position || p.move_rotation)
        return false;
    for (const JointRec* j : b.joints) {
        const BodyRec* other = j->own == &b ? j->connected : j->own;
        if (other && !other->kinematic)
            return false;
    }
    return true;
}

void BulletPhysicsWorld::Enter(BodyRec& b) {
    btTransform pose = BodyPoseFromObject(b);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.pre_step = pose;
    b.synced_position = b.object->transform().position();
    b.synced_rotation = b.object->transform().rotation();
    dynamics_->addRigidBody(b.body.get());
    b.in_world = true;
    ApplyMassProps(b);  // addRigidBody resets gravity and activation
    RecordFrozenAngles(b);
    PlaceAttachedTriggers(b);
    BuildConstraints(b);  // their frames hang on the centre of mass
    SetFollowsTransform(*b.rb, false);
}

void BulletPhysicsWorld::Leave(BodyRec& b) {
    DropConstraints(b);
    dynamics_->removeRigidBody(b.body.get());
    b.in_world = false;
    SetFollowsTransform(*b.rb, true);
}

void BulletPhysicsWorld::UpdatePresence() {
    for (BodyRec* b : body_order_) {
        bool inert = Inert(*b);
        if (inert && b->in_world)
            Leave(*b);
        else if (!inert && !b->in_world)
            Enter(*b);
    }
}

void BulletPhysicsWorld::ShiftCenterOfMass(BodyRec& b, Vec3 com) {
    if (com == b.com)
        return;
    DropConstraints(b);
    // The object stays put; the body's origin and the children move.
    btTransform obj =
        b.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-b.com));
    b.com = com;
    for (ColliderRec* c : b.solids)
        b.compound->updateChildTransform(c->child_index,
                                         ToBt(c->local_center - b.com, c->local_rotation), false);
    b.compound->recalculateLocalAabb();
    btVector3 lo, hi;
    b.compound->getAabb(btTransform::getIdentity(), lo, hi);
    if (!b.solids.empty()) {
        b.sweep_center = (lo + hi) * 0.5f;
    }
    btTransform pose = obj * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
    btVector3 shift = pose.getOrigin() - b.body->getWorldTransform().getOrigin();
    b.body->setLinearVelocity(b.body->getLinearVelocity() +
                              b.body->getAngularVelocity().cross(shift));
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    ApplyMassProps(b);
    if (b.in_world)
        dynamics_->updateSingleAabb(b.body.get());
    BuildConstraints(b);
}

void BulletPhysicsWorld::PlaceAttachedTriggers(BodyRec& b) {
    for (ColliderRec* c : b.triggers) {
        if (!c->object_bt)
            continue;
        ColliderWorldPose(*c, c->last_position, c->last_rotation);
        c->object_bt->setWorldTransform(ToBt(c->last_position, c->last_rotation));
        dynamics_->updateSingleAabb(c->object_bt.get());
    }
}

// --- Registration -------------------------------------------------------------------

void BulletPhysicsWorld::AddCollider(Collider& collider) {
    if (colliders_.count(&collider))
        return;
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &collider;
    rec->object = &collider.game_object();
    rec->serial = next_serial_++;
    ColliderRec& c = *rec;
    colliders_[&collider] = std::move(rec);
    collider_order_.push_back(&c);
    Owner(collider) = this;
    Handle(collider) = &c;
    BuildShape(c);
    AttachCollider(c);
}

void BulletPhysicsWorld::RemoveCollider(Collider& collider) {
    auto it = colliders_.find(&collider);
    if (it == colliders_.end())
        return;
    std::unique_ptr<ColliderRec> rec = std::move(it->second);
    colliders_.erase(it);
    std::erase(collider_order_, rec.get());
    DetachCollider(*rec);
    Owner(collider) = nullptr;
    Handle(collider) = nullptr;
    // Exits at once, while the collider still exists.
    std::vector<PairData> gone;
    for (auto p = pairs_.begin(); p != pairs_.end();) {
        if (p->first.first == rec->serial || p->first.second == rec->serial) {
            gone.push_back(std::move(p->second));
            p = pairs_.erase(p);
        } else {
            ++p;
        }
    }
    for (const PairData& pair : gone) DeliverExit(pair);
}

void BulletPhysicsWorld::Rehome(BodyRec* leaving, BodyRec* arriving) {
    // Colliders and wheels whose nearest body changed move over.
    std::vector<ColliderRec*> moved;
    for (ColliderRec* c : collider_order_) {
        BodyRec* now = FindBodyFor(*c->object);
        if (c->body == leaving && leaving)
            moved.push_back(c);
        else if (now != c->body && now == arriving)
            moved.push_back(c);
    }
    for (ColliderRec* c : moved) {
        if (c->object_bt) {
            dynamics_->removeCollisionObject(c->object_bt.get());
            c->object_bt.reset();
        }
        if (c->body && c->body != leaving) {
            std::erase(c->body->triggers, c);
            if (std::find(c->body->solids.begin(), c->body->solids.end(), c) !=
                c->body->solids.end()) {
                std::erase(c->body->solids, c);
                RebuildBody(*c->body);
            }
        }
        c->body = nullptr;
    }
    if (leaving) {
        leaving->solids.clear();
        leaving->triggers.clear();
    }
    for (ColliderRec* c : moved) AttachCollider(*c);
    for (auto& [w, rec] : wheels_) {
        BodyRec* now = FindBodyFor(rec->wheel->game_object());
        if (now == rec->body)
            continue;
        if (rec->body)
            std::erase(rec->body->wheels, rec.get());
        rec->body = now;
        if (now) {
            now->wheels.push_back(rec.get());
            ApplyMassProps(*now);
        }
    }
}

void BulletPhysicsWorld::AddBody(Rigidbody& rb) {
    if (bodies_.count(&rb))
        return;
    auto rec = std::make_unique<BodyRec>();
    BodyRec& b = *rec;
    b.rb = &rb;
    b.object = &rb.game_object();
    b.rec.kind = RecKind::kBody;
    b.rec.body = &b;
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-4f), nullptr, nullptr);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.rec);
    b.body->setDamping(0, 0);
    // No gyroscopic term: it misbehaves with a frozen (zero-inertia) axis.
    b.body->setFlags(b.body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    b.body->setSleepingThresholds(0.08f, 0.1f);
    bodies_[&rb] = std::move(rec);
    body_by_object_[b.object] = &b;
    body_order_.push_back(&b);
    out_order_dirty_ = true;
    Owner(rb) = this;
    Handle(rb) = &b;
    RebuildBody(b);
    Rehome(nullptr, &b);
    Publish(rb, rb.velocity(), rb.angular_velocity(),
            FromBt(b.body->getWorldTransform().getOrigin()), false);
}

void BulletPhysicsWorld::RemoveBody(Rigidbody& rb) {
    auto it = bodies_.find(&rb);
    if (it == bodies_.end())
        return;
    BodyRec* b = it->second.get();
    for (JointRec* j : std::vector<JointRec*>(b->joints)) {
        DropConstraint(*j);
        LinkJoint(*j, j->own == b ? nullptr : j->own, j->connected == b ? nullptr : j->connected);
    }
    if (b->in_world)
        dynamics_->removeRigidBody(b->body.get());
    b->in_world = false;
    std::erase_if(ignored_, [b](const auto& pair) { return pair.first == b || pair.second == b; });
    body_by_object_.erase(b->object);
    std::erase(body_order_, b);
    out_order_dirty_ = true;
    Owner(rb) = nullptr;
    Handle(rb) = nullptr;
    Rehome(b, nullptr);
    for (auto& [w, rec] : wheels_)
        if (rec->body == b)
            rec->body = FindBodyFor(rec->wheel->game_object());
    bodies_.erase(it);
}

void BulletPhysicsWorld::AddWheel(WheelCollider& wheel) {
    if (wheels_.count(&wheel))
        return;
    auto rec = std::make_unique<WheelRec>();
    rec->wheel = &wheel;
    rec->body = FindBodyFor(wheel.game_object());
    if (rec->body) {
        rec->body->wheels.push_back(rec.get());
        ApplyMassProps(*rec->body);
    }
    Owner(wheel) = this;
    Handle(wheel) = rec.get();
    wheels_[&wheel] = std::move(rec);
}

void BulletPhysicsWorld::RemoveWheel(WheelCollider& wheel) {
    auto it = wheels_.find(&wheel);
    if (it == wheels_.end())
        return;
    if (BodyRec* b = it->second->body)
        std::erase(b->wheels, it->second.get());
    Owner(wheel) = nullptr;
    Handle(wheel) = nullptr;
    wheels_.erase(it);
}

// --- Synchronisation ----------------------------------------------------------------

void BulletPhysicsWorld::ProjectFrozenAxes(BodyRec& b) {
    uint32_t frozen = b.rb->constraints & kFreezeRotation;
    if (!frozen || b.kinematic)
        return;
    btRigidBody& body = *b.body;
    btVector3 w = body.getAngularVelocity();
    const btMatrix3x3& basis = body.getWorldTransform().getBasis();
    for (int i = 0; i < 3; ++i) {
        if (!(frozen & (kFreezeRotationX << i)))
            continue;
        btVector3 axis = basis.getColumn(i);
        w -= axis * w.dot(axis);
    }
    body.setAngularVelocity(w);
}

void BulletPhysicsWorld::RecordFrozenAngles(BodyRec& b) {
    b.frozen_euler = FromBt(b.body->getWorldTransform().getRotation()).EulerAngles();
}

void BulletPhysicsWorld::HoldFrozenAngles(BodyRec& b) {
    // Zero spin about a local axis still lets yaw and pitch together turn it; the Euler angle
    // itself is what must hold.
    uint32_t frozen = b.rb->constraints & kFreezeRotation;
    if (!frozen || b.kinematic)
        return;
    btTransform pose = b.body->getWorldTransform();
    const Quat r = FromBt(pose.getRotation());
    // Most steps nothing drifted: check the frozen angles alone (atan2/asin of two matrix
    // entries each) before paying for the full conversion. Near gimbal lock, always convert.
    const float m12 = 2 * (r.y * r.z - r.x * r.w);
    if (std::fabs(m12) < 0.999f) {
        auto angle = [&](int axis) {
            switch (axis) {
                case 0:
                    return std::asin(-m12) * kRad2Deg;
                case 1:
                    return std::atan2(2 * (r.x * r.z + r.y * r.w),
                                      1 - 2 * (r.x * r.x + r.y * r.y)) *
                           kRad2Deg;
                default:
                    return std::atan2(2 * (r.x * r.y + r.z * r.w),
                                      1 - 2 * (r.x * r.x + r.z * r.z)) *
                           kRad2Deg;
            }
        };
        bool any = false;
        for (int i = 0; i < 3; ++i)
            if ((frozen & (kFreezeRotationX << i)) &&
                std::fabs(DeltaAngle(angle(i), b.frozen_euler[i])) > 1e-4f)
                any = true;
        if (!any)
            return;
    }
    Vec3 e = r.EulerAngles();
    bool drifted = false;
    for (int i = 0; i < 3; ++i) {
        if (!(frozen & (kFreezeRotationX << i)))
            continue;
        drifted = drifted || std::fabs(DeltaAngle(e[i], b.frozen_euler[i])) > 1e-4f;
        e[i] = b.frozen_euler[i];
    }
    if (!drifted)
        return;
    pose.setRotation(ToBt(Quat::Euler(e)));
    b.body->setWorldTransform(pose);
    b.body->updateInertiaTensor();
}

void BulletPhysicsWorld::PollColliders() {
    std::vector<ColliderRec*> reshaped;
    for (ColliderRec* c : collider_order_) {
        // Parts of a body are placed from the body; only their scale matters here.
        if (c->body)
            ReadScale(*c);
        else
            ReadPose(*c);
        if (!KeyHolds(*c->collider, c->world_scale, c->key)) {
            reshaped.push_back(c);
            continue;
        }
        // An unchanged cached pose means an unchanged placement; attached triggers follow
        // their body.
        if (!c->object_bt || c->body || c->placed_version == c->pose_version)
            continue;
        c->placed_version = c->pose_version;
        Quat q = c->world_rotation;
        Vec3 p = c->world_position + q * Scale(c->collider->center, c->key.scale);
        if (!SamePose(p, q, c->last_position, c->last_rotation)) {
            c->last_position = p;
            c->last_rotation = q;
            c->object_bt->setWorldTransform(ToBt(p, q));
            dynamics_->updateSingleAabb(c->object_bt.get());
        }
    }
    for (ColliderRec* c : reshaped) {
        DetachCollider(*c);
        BuildShape(*c);
        AttachCollider(*c);
    }
}

void BulletPhysicsWorld::SyncTransforms() {
    PollColliders();
    for (BodyRec* b : body_order_) {
        if (!b->in_world)
            continue;
        Vec3 p = b->object->transform().position();
        Quat q = b->object->transform().rotation();
        if (SamePose(p, q, b->synced_position, b->synced_rotation))
            continue;
        // A moved transform is a teleport, kinematic or not: only MovePosition sweeps.
        btTransform pose = BodyPoseFromObject(*b);
        b->body->setWorldTransform(pose);
        b->body->setInterpolationWorldTransform(pose);
        b->body->updateInertiaTensor();
        RecordFrozenAngles(*b);
        b->body->activate(true);
        b->synced_position = p;
        b->synced_rotation = q;
        dynamics_->updateSingleAabb(b->body.get());
        PlaceAttachedTriggers(*b);
    }
}

void BulletPhysicsWorld::SyncIn(float) {
    // Rebuilding a body leaves the order alone, so no copy of it is needed.
    for (size_t i = 0; i < body_order_.size(); ++i) {
        BodyRec* b = body_order_[i];
        Rigidbody& rb = *b->rb;
        Rigidbody::Pending& p = PendingOf(rb);
        if (rb.is_kinematic != b->kinematic) {
            RebuildBody(*b);
        } else if (p.center_of_mass_changed) {
            if (!rb.center_of_mass_set())
                RebuildBody(*b);
            else
                ShiftCenterOfMass(*b,
                                  Scale(rb.center_of_mass(), b->object->transform().lossy_scale()));
        } else if (rb.mass != b->applied_mass || rb.constraints != b->applied_constraints ||
                   rb.use_gravity != b->applied_gravity) {
            if (rb.constraints != b->applied_constraints)
                RecordFrozenAngles(*b);
            ApplyMassProps(*b);
        }
    }
    UpdatePresence();
    SyncTransforms();
    if (!joint_order_.empty())
        PollJoints();
    for (BodyRec* b : body_order_) {
        Rigidbody& rb = *b->rb;
        btRigidBody& body = *b->body;
        Rigidbody::Pending& p = PendingOf(rb);
        b->moved_kinematic = false;
        if (!b->in_world) {
            if (p.any)
                p = Rigidbody::Pending{};  // kinematic and unmoved: nothing of it applies
            continue;
        }
        if (p.any) {
            if (p.move_position || p.move_rotation) {
                btTransform obj = ObjectPose(*b->object);
                if (p.move_position)
                    obj.setOrigin(ToBt(*p.move_position));
                if (p.move_rotation)
                    obj.setRotation(ToBt(*p.move_rotation));
                btTransform pose = obj * btTransform(btQuaternion::getIdentity(), ToBt(b->com));
                body.setWorldTransform(pose);
                if (b->kinematic)
                    b->moved_kinematic = true;
                else
                    body.setInterpolationWorldTransform(pose);
                body.updateInertiaTensor();
                RecordFrozenAngles(*b);
            }
            if (!b->kinematic) {
                float mass = std::max(rb.mass, 1e-4f);
                btVector3 lf = body.getLinearFactor();
                if (p.velocity_set)
                    body.setLinearVelocity(ToBt(rb.velocity()) * lf);
                if (p.angular_velocity_set)
                    body.setAngularVelocity(ToBt(rb.angular_velocity()));
                body.setLinearVelocity(body.getLinearVelocity() + ToBt(p.velocity_change) * lf);
                body.applyCentralImpulse(ToBt(p.impulse));
                body.applyTorqueImpulse(ToBt(p.angular_impulse));
                body.applyCentralForce(ToBt(p.force + p.acceleration * mass));
                // Mass-independent angular modes scale by the inertia tensor.
                btMatrix3x3 basis = body.getWorldTransform().getBasis();
                btMatrix3x3 inertia = basis.scaled(b->local_inertia) * basis.transpose();
                body.setAngularVelocity(body.getAngularVelocity() +
                                        ToBt(p.angular_velocity_change) * body.getAngularFactor());
                body.applyTorque(ToBt(p.torque) + inertia * ToBt(p.angular_accel));
                btVector3 com = body.getWorldTransform().getOrigin();
                for (const auto& pf : p.point_forces) {
                    btVector3 f = ToBt(pf.force), r = ToBt(pf.point) - com;
                    switch (pf.mode) {
                        case ForceMode::kForce:
                            body.applyForce(f, r);
                            break;
                        case ForceMode::kAcceleration:
                            body.applyForce(f * mass, r);
                            break;
                        case ForceMode::kImpulse:
                            body.applyImpulse(f, r);
                            break;
                        case ForceMode::kVelocityChange:
                            body.applyImpulse(f * mass, r);
                            break;
                    }
                }
                if (p.sleep && b->wheels.empty()) {
                    body.setLinearVelocity(btVector3(0, 0, 0));
                    body.setAngularVelocity(btVector3(0, 0, 0));
                    body.setActivationState(ISLAND_SLEEPING);
                } else if (p.wake) {
                    body.activate(true);
                }
            }
            p = Rigidbody::Pending{};
        }
        b->pre_velocity = FromBt(body.getLinearVelocity());
        // Wheels ride on the object's pose as the game last placed them.
        for (WheelRec* w : b->wheels) {
            const Transform& t = w->wheel->transform();
            if (t.parent() == b->object) {
                if (t.local_position == w->seen_position && t.local_rotation == w->seen_rotation)
                    continue;
                w->seen_position = t.local_position;
                w->seen_rotation = t.local_rotation;
                w->local_position = Scale(t.local_position, b->object->transform().lossy_scale());
                w->local_rotation = t.local_rotation;
                w->local = ToBt(w->local_position, w->local_rotation);
            } else {
                btTransform rel =
                    ObjectPose(*b->object).inverse() * ObjectPose(w->wheel->game_object());
                w->local_position = FromBt(rel.getOrigin());
                w->local_rotation = FromBt(rel.getRotation());
                w->local = ToBt(w->local_position, w->local_rotation);
                w->seen_position = {NAN, NAN, NAN};
            }
        }
    }
}

void BulletPhysicsWorld::SortParentsFirst() {
    if (out_order_dirty_) {
        out_order_ = body_order_;
        out_order_dirty_ = false;
    }
    // Objects can be re-parented at any time, so depths are read afresh.
    bool sorted = true;
    int previous = 0;
    for (BodyRec* b : out_order_) {
        if (!b->in_world)
            continue;  // not written back
        int depth = 0;
        for (GameObject* o = b->object->transform().parent(); o; o = o->transform().parent())
            ++depth;
        b->depth = depth;
        sorted = sorted && depth >= previous;
        previous = depth;
    }
    if (!sorted)
        std::stable_sort(out_order_.begin(), out_order_.end(),
                         [](const BodyRec* x, const BodyRec* y) { return x->depth < y->depth; });
}

void BulletPhysicsWorld::SyncOut() {
    // Parents first: a body under another body's object would otherwise be carried off the
    // pose it was just given when its parent is written after it.
    SortParentsFirst();
    for (BodyRec* b : out_order_) {
        if (!b->in_world) {
            Publish(*b->rb, Vec3::Zero(), Vec3::Zero(), Vec3::Zero(), false);
            continue;
        }
        btRigidBody& body = *b->body;
        Transform& t = b->object->transform();
        const btTransform& pose = body.getWorldTransform();
        b->object_pose = pose * btTransform(btQuaternion::getIdentity(), ToBt(-b->com));
        b->object_rotation = FromBt(b->object_pose.getRotation());
        if (!b->kinematic || b->moved_kinematic) {
            t.SetPositionAndRotation(FromBt(b->object_pose.getOrigin()), b->object_rotation);
            b->synced_position = t.position();
            b->synced_rotation = t.rotation();
        }
        // A kinematic body keeps the pose it was given, so one that a moving parent carried
        // along is placed anew at the next step.
        Publish(*b->rb, FromBt(body.getLinearVelocity()), FromBt(body.getAngularVelocity()),
                FromBt(pose.getOrigin()), !body.isActive());
        PlaceAttachedTriggers(*b);
    }
    for (auto& [w, rec] : wheels_) {
        WheelCollider& wheel = *rec->wheel;
        Vec3 top;
        Quat rotation;
        if (BodyRec* b = rec->body) {
            top = FromBt(b->object_pose * ToBt(rec->local_position));
            rotation = b->object_rotation * rec->local_rotation;
        } else {
            top = wheel.transform().position();
            rotation = wheel.transform().rotation();
        }
        Vec3 up = rotation * Vec3::Up();
        if (wheel.steer_angle != 0)
            rotation = rotation * Quat::AngleAxis(wheel.steer_angle, Vec3::Up());
        Vec3 center = top - up * (std::max(0.0f, wheel.suspension_distance) - wheel.compression());
        float& spin = SpinAngle(wheel);
        spin = Repeat(spin + Omega(wheel) * step_dt_ * kRad2Deg, 360.0f);
        WheelHit hit;
        wheel.GetGroundHit(hit);
        Publish(wheel, wheel.is_grounded(), hit, wheel.compression(), center,
                rotation * Quat::AngleAxis(spin, Vec3::Right()));
    }
}

void BulletPhysicsWorld::PhysicsStep(float dt) {
    if (!(dt > 0) || !std::isfinite(dt))
        return;
    step_dt_ = dt;
    SyncIn(dt);
    dynamics_->stepSimulation(dt, 0, dt);
    SyncOut();
    std::map<PairKey, PairData> current;
    CollectPairs(current);
    CollectSweptTriggers(current);
    DeliverEvents(current);
    RecyclePairs(current);
}

}  // namespace engine::bullet
