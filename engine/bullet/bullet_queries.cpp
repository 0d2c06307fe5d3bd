// Ray casts and box overlaps. Layer masks apply per collider, also inside a body's compound.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "engine/bullet/bullet_physics_world.h"
#include "engine/game_object.h"

namespace engine::bullet {

namespace {

bool InMask(const ColliderRec* c, LayerMask mask) {
    return c && (mask & MaskOf(c->object->layer)) != 0;
}

class RayFilter final : public btCollisionWorld::RayResultCallback {
public:
    RayFilter(LayerMask mask, bool triggers, const BodyRec* exclude)
        : mask_(mask), triggers_(triggers), exclude_(exclude) {
        // The default sub-simplex cast is off by up to centimetres on large boxes, which a
        // stiff suspension turns into jitter.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectRec* rec =
            BulletPhysicsWorld::RecOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!rec)
            return false;
        if (exclude_ && rec->body == exclude_)
            return false;
        if (rec->kind == RecKind::kTrigger && !triggers_)
            return false;
        if (rec->kind == RecKind::kBody)
            return !rec->body->solids.empty();
        return InMask(rec->collider, mask_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        const ObjectRec* rec = BulletPhysicsWorld::RecOf(r.m_collisionObject);
        int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = BulletPhysicsWorld::ColliderAt(rec, part);
        if (!InMask(c, mask_) || r.m_hitFraction >= m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        result.rec = rec;
        result.collider = c;
        result.fraction = r.m_hitFraction;
        result.normal = normal_in_world ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() *
                                              r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    RayResult result;

private:
    LayerMask mask_;
    bool triggers_;
    const BodyRec* exclude_;
};

class OverlapCollector final : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCollector(const btCollisionObject* query, LayerMask mask, bool triggers)
        : query_(query), mask_(mask), triggers_(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectRec* rec =
            BulletPhysicsWorld::RecOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!rec)
            return false;
        if (rec->kind == RecKind::kTrigger && !triggers_)
            return false;
        if (rec->kind == RecKind::kBody)
            return !rec->body->solids.empty();
        return InMask(rec->collider, mask_);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() >= 0)
            return 0;
        bool first_is_query = w0->getCollisionObject() == query_;
        const ObjectRec* rec =
            BulletPhysicsWorld::RecOf((first_is_query ? w1 : w0)->getCollisionObject());
        ColliderRec* c = BulletPhysicsWorld::ColliderAt(rec, first_is_query ? i1 : i0);
        if (InMask(c, mask_) && std::find(hits.begin(), hits.end(), c) == hits.end())
            hits.push_back(c);
        return 0;
    }
    std::vector<ColliderRec*> hits;

private:
    const btCollisionObject* query_;
    LayerMask mask_;
    bool triggers_;
};

}  // namespace

bool BulletPhysicsWorld::RayClosest(const btVector3& from, const btVector3& to, LayerMask mask,
                                    bool triggers, const BodyRec* exclude, RayResult& out) {
    RayFilter filter(mask, triggers, exclude);
    dynamics_->rayTest(from, to, filter);
    if (!filter.hasHit())
        return false;
    out = filter.result;
    out.point = from.lerp(to, out.fraction);
    out.normal.normalize();
    return true;
}

bool BulletPhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float max_distance, RaycastHit& hit,
                                 LayerMask mask, QueryTriggers triggers) {
    Vec3 dir = direction.Normalized();
    if (dir == Vec3::Zero() || !(max_distance > 0))
        return false;
    float length = std::min(max_distance, 1e5f);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayResult r;
    if (!RayClosest(from, to, mask, triggers == QueryTriggers::kCollide, nullptr, r))
        return false;
    hit.point = FromBt(r.point);
    hit.normal = FromBt(r.normal);
    hit.distance = r.fraction * length;
    hit.collider = r.collider->collider;
    hit.rigidbody = r.collider->body ? r.collider->body->rb : nullptr;
    return true;
}

std::vector<Collider*> BulletPhysicsWorld::OverlapBox(Vec3 center, Vec3 half_extents,
                                                      Quat orientation, LayerMask mask,
                                                      QueryTriggers triggers) {
    btBoxShape box(ToBt(Vec3{std::max(std::fabs(half_extents.x), 1e-4f),
                             std::max(std::fabs(half_extents.y), 1e-4f),
                             std::max(std::fabs(half_extents.z), 1e-4f)}));
    btCollisionObject query;
    query.setCollisionShape(&box);
    query.setWorldTransform(ToBt(center, orientation));
    OverlapCollector collector(&query, mask, triggers == QueryTriggers::kCollide);
    dynamics_->contactTest(&query, collector);
    std::sort(collector.hits.begin(), collector.hits.end(),
              [](const ColliderRec* a, const ColliderRec* b) { return a->serial < b->serial; });
    std::vector<Collider*> out;
    out.reserve(collector.hits.size());
    for (ColliderRec* c : collector.hits) out.push_back(c->collider);
    return out;
}

}  // namespace engine::bullet
