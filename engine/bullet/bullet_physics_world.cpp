/*
 * Sets up the Bullet world, decides which objects may meet, and drives each physics step.
 * PhysicsStep copies state in, lets Bullet run one tick, copies state out, then gathers the
 * touching pairs and delivers their events. Inside that tick PreTick runs before Bullet solves and
 * PostTick after, both reaching this object through the world's user pointer. PairAllowed is the
 * one rule for pairs, shared by the broadphase filter and the dispatcher. Bullet holds raw
 * pointers to the records' objects, so they are taken out of its world before the records are
 * freed.
 */
#include "engine/bullet/bullet_physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/bullet/bullet_physics.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

std::unique_ptr<PhysicsWorld> CreateBulletPhysics(World& world, std::string mesh_cache_folder) {
    return std::make_unique<bullet::BulletPhysicsWorld>(world, std::move(mesh_cache_folder));
}

}  // namespace engine

namespace engine::bullet {

namespace {

// Pairs the layer matrix keeps apart never reach the narrow phase.
class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const BulletPhysicsWorld& w) : world_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Bullet asks this when two boxes start to overlap and then caches the pair. An object
        // without a record is refused here, since PairAllowed rejects null.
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
        // Bullet's own test stays in: it drops pairs where both objects sleep and bodies whose
        // joint turns their collision off.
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
            // Only colliders and triggers with a record are skipped; an object without one is
            // still updated like a body.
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

}  // namespace

void PreTick(btDynamicsWorld* w, btScalar dt) {
    auto* self = static_cast<BulletPhysicsWorld*>(w->getWorldUserInfo());
    for (BodyRec* b : self->body_order_) {
        if (!b->in_world)
            continue;
        btRigidBody& body = *b->body;
        // Taken before the tick moves anything, and for kinematic bodies too, which leave the loop
        // just below.
        b->pre_step = body.getWorldTransform();
        if (b->kinematic) {
            self->SimulateWheels(*b, dt);
            continue;
        }
        // Drag as 1 / (1 + c·dt): never reverses a velocity, whatever the coefficient.
        Rigidbody& rb = *b->rb;
        // With drag 2 and a step of 0.02, a speed of 10 becomes 10 / 1.04, about 9.6. Even at c·dt
        // = 4 a fifth of the speed is left, where a factor of 1 - c·dt would turn it backwards.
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
        // Repeated after the solve, because contacts and joints change velocities between the two
        // callbacks.
        self->ProjectFrozenAxes(*b);
        self->HoldFrozenAngles(*b);
        btVector3 av = body.getAngularVelocity();
        float max_w = std::max(0.0f, b->rb->max_angular_velocity);
        // The strict comparison keeps a body at rest from being normalized, even with a cap of 0.
        // With a cap of 7, a spin of (6, 0, 8) has length 10 and becomes (4.2, 0, 5.6).
        if (av.length2() > max_w * max_w)
            body.setAngularVelocity(av.normalized() * max_w);
        self->SweepContinuous(*b);
    }
}

BulletPhysicsWorld::BulletPhysicsWorld(World& world, std::string mesh_cache_folder)
    : world_(world), mesh_cache_folder_(std::move(mesh_cache_folder)) {
    // Bullet's pools hold 4,096 manifolds and algorithms and are written through at creation,
    // megabytes a start; a riding scene keeps a few dozen. Past the pools Bullet allocates.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    // The order matters: the dispatcher needs the configuration, and the dynamics world takes raw
    // pointers to the four parts made before it.
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<Dispatcher>(config_.get(), *this);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    filter_ = std::make_unique<PairFilter>(*this);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                config_.get());
    dynamics_->setGravity(ToBt(gravity_));
    dynamics_->setForceUpdateAllAabbs(false);
    // The last argument picks the slot: true runs before the solve, false after it. The callbacks
    // cast the user pointer straight back to BulletPhysicsWorld, so it must be exactly this
    // object.
    dynamics_->setInternalTickCallback(&PreTick, this, true);
    dynamics_->setInternalTickCallback(&PostTick, this, false);
    dynamics_->setWorldUserInfo(this);
    // This hook is global to the process, so the function may not rely on any one world; a second
    // world just installs the same pointer again.
    gContactAddedCallback = &SmoothMeshEdges;
}

BulletPhysicsWorld::~BulletPhysicsWorld() {
    // Components that outlive the service must not call back into it. Constraints go first:
    // they point at the bodies.
    RemoveAllJoints();
    for (auto& [c, rec] : colliders_) {
        Owner(*rec->collider) = nullptr;
        Handle(*rec->collider) = nullptr;
        // A collider record can lack a Bullet object of its own, and then there is nothing to take
        // out.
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
    // Freed only now that the dynamics world has let go of their Bullet objects.
    colliders_.clear();
    bodies_.clear();
    wheels_.clear();
}

void BulletPhysicsWorld::SetGravity(Vec3 g) {
    gravity_ = g;
    dynamics_->setGravity(ToBt(g));
    // Bullet hands a new gravity only to bodies that are awake; this loop reaches the sleeping
    // ones as well.
    for (BodyRec* b : body_order_) ApplyMassProps(*b);
}

// --- Rules --------------------------------------------------------------------------

int BulletPhysicsWorld::LayerOf(const ObjectRec* rec) const {
    // A body's solids share one Bullet object, so they all collide by the layer of the body's
    // object, whatever layers their own objects have.
    if (rec->kind == RecKind::kBody)
        return rec->body->object->layer;
    return rec->collider->object->layer;
}

bool BulletPhysicsWorld::PairAllowed(const ObjectRec* a, const ObjectRec* b) const {
    if (!a || !b)
        return false;
    // Keeps a body's own triggers from meeting its solids.
    if (a->body && a->body == b->body)
        return false;
    // The pair is put in the same pointer order as in IgnoreCollision, so either argument order
    // finds it. Only solids are ignored: a trigger attached to one body still meets the other.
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
        // Solids need a dynamic body on at least one side, so kinematic against kinematic or
        // static gives no contact. Triggers are looser: a kinematic body is enough for them.
        if (!a_dynamic && !b_dynamic)
            return false;
        // A body may be in the world without solids; it then has nothing to touch with.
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
    // An index outside the list still names the collider when there is only one: index 57 with one
    // solid gives that solid, but with three it is ambiguous and gives null.
    return solids.size() == 1 ? solids[0] : nullptr;
}

Rigidbody* BulletPhysicsWorld::AttachedBody(const Collider& collider) const {
    auto it = colliders_.find(&collider);
    // Null means either a collider this world does not know or one without a body.
    if (it == colliders_.end() || !it->second->body)
        return nullptr;
    return it->second->body->rb;
}

// --- Poses ---------------------------------------------------------------------

btTransform BulletPhysicsWorld::ObjectPose(GameObject& o) const {
    return ToBt(o.transform().position(), o.transform().rotation());
}

btTransform BulletPhysicsWorld::BodyPoseFromObject(BodyRec& b) const {
    // The centre of mass is turned with the object before it is added: an object at (10, 0, 0)
    // turned 180 degrees about Y, with its centre at (0, 0, 1), puts the body at (10, 0, -1).
    return ObjectPose(*b.object) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
}

void BulletPhysicsWorld::PhysicsStep(float dt) {
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(dt > 0) || !std::isfinite(dt))
        return;
    step_dt_ = dt;
    SyncIn(dt);
    // Zero substeps makes Bullet take dt as a single tick, with no remainder carried over to the
    // next call.
    dynamics_->stepSimulation(dt, 0, dt);
    SyncOut();
    std::map<PairKey, PairData> current;
    CollectPairs(current);
    // Adds to the same map, so a pair found both ways is held once and delivered from one entry.
    CollectSweptTriggers(current);
    DeliverEvents(current);
    RecyclePairs(current);
}

}  // namespace engine::bullet
