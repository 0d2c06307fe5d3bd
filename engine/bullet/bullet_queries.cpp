// Ray casts and box overlaps. Layer masks apply per collider, also inside a body's compound.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/bullet/bullet_physics_world.h"
#include "engine/scene/game_object.h"

namespace engine::bullet {

namespace {

bool InMask(const ColliderRec* c, LayerMask mask) {
    return c && (mask & MaskOf(c->object->layer)) != 0;
}

// A body whose solids are all off the mask can give no hit: its narrow phase is skipped.
bool AnySolidIn(const BodyRec& body, LayerMask mask) {
    return std::any_of(body.solids.begin(), body.solids.end(),
                       [mask](const ColliderRec* c) { return InMask(c, mask); });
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
            return AnySolidIn(*rec->body, mask_);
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

// Whether a box query looks at the object at all; the mask is checked per collider later.
bool Overlappable(const ObjectRec* rec, LayerMask mask, bool triggers) {
    if (!rec)
        return false;
    if (rec->kind == RecKind::kTrigger && !triggers)
        return false;
    if (rec->kind == RecKind::kBody)
        return AnySolidIn(*rec->body, mask);
    return InMask(rec->collider, mask);
}

// The collider a penetrating contact of the query names, or null when the point only nears.
ColliderRec* Touched(const btManifoldPoint& cp, const btCollisionObject* query,
                     const btCollisionObjectWrapper* w0, int i0, const btCollisionObjectWrapper* w1,
                     int i1) {
    if (cp.getDistance() >= 0)
        return nullptr;
    bool first_is_query = w0->getCollisionObject() == query;
    const ObjectRec* rec =
        BulletPhysicsWorld::RecOf((first_is_query ? w1 : w0)->getCollisionObject());
    return BulletPhysicsWorld::ColliderAt(rec, first_is_query ? i1 : i0);
}

btBoxShape QueryBox(Vec3 half_extents) {
    return btBoxShape(ToBt(Vec3{std::max(std::fabs(half_extents.x), 1e-4f),
                                std::max(std::fabs(half_extents.y), 1e-4f),
                                std::max(std::fabs(half_extents.z), 1e-4f)}));
}

class OverlapCollector final : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCollector(const btCollisionObject* query, LayerMask mask, bool triggers)
        : query_(query), mask_(mask), triggers_(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Overlappable(
            BulletPhysicsWorld::RecOf(static_cast<btCollisionObject*>(proxy->m_clientObject)),
            mask_, triggers_);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        ColliderRec* c = Touched(cp, query_, w0, i0, w1, i1);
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

// Separating axes between a triangle and a box centred at the origin along the axes: the box's
// faces, the triangle's plane, and the nine edge cross products.
bool TriangleMeetsBox(const btVector3 (&v)[3], const btVector3& h) {
    for (int axis = 0; axis < 3; ++axis) {
        btScalar lo = std::min({v[0][axis], v[1][axis], v[2][axis]});
        btScalar hi = std::max({v[0][axis], v[1][axis], v[2][axis]});
        if (lo >= h[axis] || hi <= -h[axis])
            return false;
    }
    const btVector3 edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    auto apart = [&](const btVector3& n) {
        btScalar r = h.x() * std::fabs(n.x()) + h.y() * std::fabs(n.y()) + h.z() * std::fabs(n.z());
        btScalar p0 = n.dot(v[0]), p1 = n.dot(v[1]), p2 = n.dot(v[2]);
        return std::min({p0, p1, p2}) >= r || std::max({p0, p1, p2}) <= -r;
    };
    if (apart(edges[0].cross(edges[1])))
        return false;
    for (const btVector3& e : edges)
        for (int axis = 0; axis < 3; ++axis) {
            btVector3 unit(0, 0, 0);
            unit[axis] = 1;
            btVector3 n = unit.cross(e);
            if (n.length2() > 0 && apart(n))
                return false;
        }
    return true;
}

// Separating axes between two boxes: `b` placed in `a`'s frame by `b_in_a`, both centred on their
// own origins. Strict, as a penetrating contact is: boxes that only touch do not meet. Edge pairs
// that are parallel give no axis of their own; the face axes cover them.
bool BoxMeetsBox(const btVector3& a, const btTransform& b_in_a, const btVector3& b) {
    const btMatrix3x3& r = b_in_a.getBasis();
    const btVector3& t = b_in_a.getOrigin();
    btScalar abs_r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) abs_r[i][j] = std::fabs(r[i][j]);
    for (int i = 0; i < 3; ++i) {
        btScalar rb = b[0] * abs_r[i][0] + b[1] * abs_r[i][1] + b[2] * abs_r[i][2];
        if (std::fabs(t[i]) >= a[i] + rb)
            return false;
    }
    for (int j = 0; j < 3; ++j) {
        btScalar ra = a[0] * abs_r[0][j] + a[1] * abs_r[1][j] + a[2] * abs_r[2][j];
        btScalar tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) >= ra + b[j])
            return false;
    }
    // The axis a_i x b_j, unnormalised: both sides of the test scale with its length alike.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            if (1 - abs_r[i][j] < 1e-6f)
                continue;
            btScalar ra = a[i1] * abs_r[i2][j] + a[i2] * abs_r[i1][j];
            btScalar rb = b[j1] * abs_r[i][j2] + b[j2] * abs_r[i][j1];
            btScalar tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tl) >= ra + rb)
                return false;
        }
    }
    return true;
}

// Stops at the first triangle inside the box; a contact test would measure the depth and build a
// manifold for every triangle under it. The box is exact here, where contacts round its edges by
// its margin. Vertices are taken into the box's frame first, so large
// triangles keep their precision near the box.
class TriangleTester final : public btTriangleCallback {
public:
    TriangleTester(const btTransform& box_from_mesh, const btVector3& half)
        : box_from_mesh_(box_from_mesh), half_(half) {}
    void processTriangle(btVector3* v, int, int) override {
        if (found)
            return;
        const btVector3 local[3] = {box_from_mesh_(v[0]), box_from_mesh_(v[1]),
                                    box_from_mesh_(v[2])};
        found = TriangleMeetsBox(local, half_);
    }
    bool found = false;

private:
    const btTransform& box_from_mesh_;
    btVector3 half_;
};

// The hint slot of a box centred at `centre` (mesh frame): 4 m patches of ground, hashed.
size_t HintSlot(const btVector3& centre, size_t slots) {
    const auto x = static_cast<int64_t>(std::floor(centre.x() / 4));
    const auto z = static_cast<int64_t>(std::floor(centre.z() / 4));
    return static_cast<size_t>((x * 73856093) ^ (z * 19349663)) % slots;
}

// Whether a triangle of an unscaled mesh meets the box: the triangle last found near the box
// first, then the mesh's tree walked as Bullet walks it but stopping at the first triangle
// found, reading the triangles from the mesh's own arrays. Null when the tree is not one this
// walk knows.
std::optional<bool> MeshMeetsBox(MeshShape& mesh, const btTransform& box_from_mesh,
                                 const btVector3& lo, const btVector3& hi, const btVector3& half) {
    btOptimizedBvh* tree = mesh.shape->getOptimizedBvh();
    if (!tree || !tree->isQuantized())
        return std::nullopt;
    const QuantizedNodeArray& nodes = tree->getQuantizedNodeArray();
    auto meets = [&](uint32_t triangle) {
        btVector3 local[3];
        ReadTriangle(*mesh.data, static_cast<int>(triangle), local);
        for (btVector3& corner : local) corner = box_from_mesh(corner);
        return TriangleMeetsBox(local, half);
    };
    uint32_t& hint = mesh.box_hints[HintSlot((lo + hi) * 0.5f, mesh.box_hints.size())];
    if (3 * static_cast<size_t>(hint) + 2 < mesh.data->indices.size() && meets(hint))
        return true;
    if (nodes.size() == 0)
        return false;
    unsigned short qlo[3], qhi[3];
    tree->quantizeWithClamp(qlo, lo, 0);
    tree->quantizeWithClamp(qhi, hi, 1);
    auto overlaps = [&](const btQuantizedBvhNode& node) {
        return testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, node.m_quantizedAabbMin,
                                                     node.m_quantizedAabbMax) != 0;
    };
    auto leaf_meets = [&](const btQuantizedBvhNode& node) {
        const auto triangle = static_cast<uint32_t>(node.getTriangleIndex());
        if (!overlaps(node) || !meets(triangle))
            return false;
        hint = triangle;
        return true;
    };
    // The leaves under the box from the plan grid, in the walk's order, when it has them.
    bool met = false;
    if (mesh.ray_grid.ForEachLeafUnder(lo.x(), lo.z(), hi.x(), hi.z(),
                                       [&](int i) { met = met || leaf_meets(nodes[i]); }))
        return met;
    // The root's escape index is the tree's node count.
    const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
    for (int i = 0; i < end;) {
        const btQuantizedBvhNode& node = nodes[i];
        if (node.isLeafNode()) {
            if (leaf_meets(node))
                return true;
            ++i;
        } else {
            i += overlaps(node) ? 1 : node.getEscapeIndex();
        }
    }
    return false;
}

class FirstContact final : public btCollisionWorld::ContactResultCallback {
public:
    FirstContact(const btCollisionObject* query, LayerMask mask) : query_(query), mask_(mask) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        found = found || InMask(Touched(cp, query_, w0, i0, w1, i1), mask_);
        return 0;
    }
    bool found = false;

private:
    const btCollisionObject* query_;
    LayerMask mask_;
};

// Broadphase candidates in turn until one overlaps.
class AnyOverlap final : public btBroadphaseAabbCallback {
public:
    AnyOverlap(btCollisionWorld& world, btCollisionObject& query, LayerMask mask, bool triggers)
        : world_(world), query_(query), mask_(mask), triggers_(triggers) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (found || object == &query_)
            return !found;
        const ObjectRec* rec = BulletPhysicsWorld::RecOf(object);
        if (!Overlappable(rec, mask_, triggers_))
            return true;
        const btCollisionShape* shape = object->getCollisionShape();
        if (rec->kind != RecKind::kBody && shape->isConcave()) {
            const auto& box = static_cast<const btBoxShape&>(*query_.getCollisionShape());
            btTransform local =
                object->getWorldTransform().inverseTimes(query_.getWorldTransform());
            btScalar margin = shape->getMargin();
            btVector3 lo, hi;
            box.getAabb(local, lo, hi);
            btVector3 pad(margin, margin, margin);
            btTransform box_from_mesh = local.inverse();
            const btVector3 half = box.getHalfExtentsWithMargin() + pad;
            ColliderRec* c = rec->collider;
            std::optional<bool> met;
            if (c && c->mesh_shape && shape == c->mesh_shape->shape.get())
                met = MeshMeetsBox(*c->mesh_shape, box_from_mesh, lo - pad, hi + pad, half);
            if (!met) {
                TriangleTester tester(box_from_mesh, half);
                static_cast<const btConcaveShape*>(shape)->processAllTriangles(&tester, lo - pad,
                                                                               hi + pad);
                met = tester.found;
            }
            found = *met;
        } else if (rec->kind != RecKind::kBody && shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            // A plain box, met exactly by its separating axes: a contact test would build a
            // collision algorithm and a manifold only to learn the same.
            const auto& box = static_cast<const btBoxShape&>(*query_.getCollisionShape());
            found =
                BoxMeetsBox(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(),
                            object->getWorldTransform().inverseTimes(query_.getWorldTransform()),
                            box.getHalfExtentsWithMargin());
        } else {
            FirstContact contact(&query_, mask_);
            world_.contactPairTest(&query_, object, contact);
            found = contact.found;
        }
        return !found;
    }
    bool found = false;

private:
    btCollisionWorld& world_;
    btCollisionObject& query_;
    LayerMask mask_;
    bool triggers_;
};

// Walks the leaves of a broadphase tree that overlap `bounds` until the callback asks to stop;
// true when it did. Bullet's own walk always visits every leaf.
bool StoppedIn(const btDbvtNode* node, const btDbvtVolume& bounds,
               btBroadphaseAabbCallback& callback) {
    if (!node || !Intersect(node->volume, bounds))
        return false;
    if (node->isleaf())
        return !callback.process(static_cast<btBroadphaseProxy*>(node->data));
    return StoppedIn(node->childs[0], bounds, callback) ||
           StoppedIn(node->childs[1], bounds, callback);
}

// Where the segment from `from` to `to` (in the box's frame) enters the box, as a fraction of
// the segment, and the face it enters by; false when it misses or starts inside, as a convex
// cast does.
bool EntersBox(const btVector3& from, const btVector3& to, const btVector3& half,
               btScalar& fraction, btVector3& normal) {
    const btVector3 d = to - from;
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int face = -1;
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0) {
            if (std::fabs(from[axis]) > half[axis])
                return false;
            continue;
        }
        btScalar near_t = (-half[axis] - from[axis]) / d[axis];
        btScalar far_t = (half[axis] - from[axis]) / d[axis];
        if (near_t > far_t)
            std::swap(near_t, far_t);
        if (near_t > enter) {
            enter = near_t;
            face = axis;
        }
        leave = std::min(leave, far_t);
    }
    if (face < 0 || enter < 0 || enter > 1 || enter > leave)
        return false;
    fraction = enter;
    normal.setZero();
    normal[face] = d[face] > 0 ? -1 : 1;
    return true;
}

// Where the segment from `from` to `to` crosses triangle `v` closer than `closest`, computed as
// Bullet's triangle ray test computes it, operation for operation, so both give the same bits.
bool RayCrossesTriangle(const btVector3 (&v)[3], const btVector3& from, const btVector3& to,
                        unsigned int flags, btScalar closest, btScalar& fraction,
                        btVector3& normal) {
    const btVector3 v10 = v[1] - v[0];
    const btVector3 v20 = v[2] - v[0];
    btVector3 n = v10.cross(v20);
    const btScalar dist = v[0].dot(n);
    btScalar dist_a = n.dot(from);
    dist_a -= dist;
    btScalar dist_b = n.dot(to);
    dist_b -= dist;
    if (dist_a * dist_b >= btScalar(0))
        return false;
    if ((flags & btTriangleRaycastCallback::kF_FilterBackfaces) && dist_a <= btScalar(0))
        return false;
    const btScalar distance = dist_a / (dist_a - dist_b);
    if (!(distance < closest))
        return false;
    btScalar edge_tolerance = n.length2();
    edge_tolerance *= btScalar(-0.0001);
    btVector3 point;
    point.setInterpolate3(from, to, distance);
    const btVector3 v0p = v[0] - point;
    const btVector3 v1p = v[1] - point;
    if (!(v0p.cross(v1p).dot(n) >= edge_tolerance))
        return false;
    const btVector3 v2p = v[2] - point;
    if (!(v1p.cross(v2p).dot(n) >= edge_tolerance) || !(v2p.cross(v0p).dot(n) >= edge_tolerance))
        return false;
    n.normalize();
    const bool flip =
        !(flags & btTriangleRaycastCallback::kF_KeepUnflippedNormal) && dist_a <= btScalar(0);
    normal = flip ? -n : n;
    fraction = distance;
    return true;
}

// A short, steep ray against an unscaled mesh: only the tree's leaves in the plan cells under the
// ray, each met as Bullet's walk of the tree meets it (the leaf's 16-bit box against the ray's,
// its slabs in metres, then the triangle), in the walk's order, so the answer is the walk's to the
// bit. False when the mesh has no grid or the ray spans too many cells.
bool GridMeshRay(const MeshShape& mesh, const btCollisionObject& object,
                 const btVector3& from_world, const btVector3& to_world,
                 btCollisionWorld::RayResultCallback& filter) {
    const btOptimizedBvh* tree = mesh.shape->getOptimizedBvh();
    if (!tree || !(mesh.shape->getMeshInterface()->getScaling() == btVector3(1, 1, 1)))
        return false;
    const btTransform& pose = object.getWorldTransform();
    const btTransform to_mesh = pose.inverse();
    const btVector3 from = to_mesh * from_world, to = to_mesh * to_world;
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    unsigned short qlo[3], qhi[3];
    tree->quantizeWithClamp(qlo, lo, 0);
    tree->quantizeWithClamp(qhi, hi, 1);
    btVector3 direction = to - from;
    direction.safeNormalize();
    const btScalar lambda_max = direction.dot(to - from);
    btVector3 inverse;
    for (int a = 0; a < 3; ++a)
        inverse[a] = direction[a] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / direction[a];
    const unsigned int sign[3] = {inverse[0] < 0, inverse[1] < 0, inverse[2] < 0};
    auto& nodes = const_cast<btOptimizedBvh*>(tree)->getQuantizedNodeArray();
    return mesh.ray_grid.ForEachLeafUnder(lo.x(), lo.z(), hi.x(), hi.z(), [&](int i) {
        const btQuantizedBvhNode& node = nodes[i];
        if (!testQuantizedAabbAgainstQuantizedAabb(qlo, qhi, node.m_quantizedAabbMin,
                                                   node.m_quantizedAabbMax))
            return;
        const btVector3 bounds[2] = {tree->unQuantize(node.m_quantizedAabbMin),
                                     tree->unQuantize(node.m_quantizedAabbMax)};
        btScalar param = 1;
        if (!btRayAabb2(from, inverse, sign, bounds, param, 0, lambda_max))
            return;
        btVector3 v[3];
        ReadTriangle(*mesh.data, node.getTriangleIndex(), v);
        btScalar fraction;
        btVector3 normal;
        if (!RayCrossesTriangle(v, from, to, filter.m_flags, filter.m_closestHitFraction, fraction,
                                normal))
            return;
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = node.getPartId();
        info.m_triangleIndex = node.getTriangleIndex();
        btCollisionWorld::LocalRayResult hit(&object, &info, pose.getBasis() * normal, fraction);
        filter.addSingleResult(hit, true);
    });
}

// The broadphase walk of a ray, as Bullet's own, except that a plain box is met exactly by its
// slabs: the convex cast iterates GJK to a box rounded by its margin, many times the cost, and
// long sight lines across a street of boxes spent most of their time there.
class RayWalk final : public btBroadphaseRayCallback {
public:
    RayWalk(const btVector3& from, const btVector3& to, RayFilter& filter)
        : from_(from), to_(to), filter_(filter) {
        btVector3 dir = (to - from).normalized();
        for (int axis = 0; axis < 3; ++axis) {
            m_rayDirectionInverse[axis] = dir[axis] == 0 ? BT_LARGE_FLOAT : 1 / dir[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (filter_.m_closestHitFraction == 0)
            return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!filter_.needsCollision(object->getBroadphaseHandle()))
            return true;
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
            BulletPhysicsWorld::RayTestObject(from_, to_, *object, filter_);
            return true;
        }
        const btTransform& t = object->getWorldTransform();
        btScalar fraction;
        btVector3 normal;
        if (EntersBox(t.invXform(from_), t.invXform(to_),
                      static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), fraction,
                      normal) &&
            fraction < filter_.m_closestHitFraction) {
            btCollisionWorld::LocalRayResult hit(object, nullptr, t.getBasis() * normal, fraction);
            filter_.addSingleResult(hit, true);
        }
        return true;
    }

    const btVector3& from() const { return from_; }

private:
    btVector3 from_, to_;
    RayFilter& filter_;
};

// The leaves of a broadphase tree whose boxes the ray meets, as Bullet's walk of the tree finds
// them and in its order (its stack gives the second child first), except that boxes beyond the
// closest hit so far are passed by: they cannot hold a closer one.
void WalkRayTree(const btDbvtNode* root, RayWalk& walk, const btScalar& closest) {
    if (!root)
        return;
    thread_local std::vector<const btDbvtNode*> stack;
    stack.clear();
    stack.push_back(root);
    while (!stack.empty()) {
        const btDbvtNode* node = stack.back();
        stack.pop_back();
        // A hair past the closest hit, so rounding never passes by a box that holds a closer one.
        const btScalar reach =
            std::min(walk.m_lambda_max, walk.m_lambda_max * closest * btScalar(1.0001) + 1e-4f);
        const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
        btScalar enter;
        if (!btRayAabb2(walk.from(), walk.m_rayDirectionInverse, walk.m_signs, bounds, enter, 0,
                        reach))
            continue;
        if (node->isinternal()) {
            stack.push_back(node->childs[0]);
            stack.push_back(node->childs[1]);
        } else {
            walk.process(static_cast<const btBroadphaseProxy*>(node->data));
        }
    }
}

}  // namespace

void BulletPhysicsWorld::RayTestObject(const btVector3& from, const btVector3& to,
                                       const btCollisionObject& object,
                                       btCollisionWorld::RayResultCallback& result) {
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        const ObjectRec* rec = RecOf(&object);
        const ColliderRec* c = rec ? rec->collider : nullptr;
        if (c && c->mesh_shape && shape == c->mesh_shape->shape.get() &&
            GridMeshRay(*c->mesh_shape, object, from, to, result))
            return;
    }
    const btTransform from_t(btQuaternion::getIdentity(), from);
    const btTransform to_t(btQuaternion::getIdentity(), to);
    btCollisionWorld::rayTestSingle(from_t, to_t, const_cast<btCollisionObject*>(&object), shape,
                                    object.getWorldTransform(), result);
}

bool BulletPhysicsWorld::RayClosest(const btVector3& from, const btVector3& to, LayerMask mask,
                                    bool triggers, const BodyRec* exclude, RayResult& out) {
    RayFilter filter(mask, triggers, exclude);
    RayWalk walk(from, to, filter);
    // The world's broadphase is always a tree one.
    for (const btDbvt& set : static_cast<const btDbvtBroadphase&>(*broadphase_).m_sets)
        WalkRayTree(set.m_root, walk, filter.m_closestHitFraction);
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
    btBoxShape box = QueryBox(half_extents);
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

bool BulletPhysicsWorld::CheckBox(Vec3 center, Vec3 half_extents, Quat orientation, LayerMask mask,
                                  QueryTriggers triggers) {
    btBoxShape box = QueryBox(half_extents);
    btCollisionObject query;
    query.setCollisionShape(&box);
    query.setWorldTransform(ToBt(center, orientation));
    btVector3 lo, hi;
    box.getAabb(query.getWorldTransform(), lo, hi);
    AnyOverlap any(*dynamics_, query, mask, triggers == QueryTriggers::kCollide);
    // The fixed set first: the ground a probe looks for settles there.
    auto& broadphase = static_cast<btDbvtBroadphase&>(*broadphase_);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    for (int set : {btDbvtBroadphase::FIXED_SET, btDbvtBroadphase::DYNAMIC_SET})
        if (StoppedIn(broadphase.m_sets[set].m_root, bounds, any))
            break;
    return any.found;
}

}  // namespace engine::bullet
