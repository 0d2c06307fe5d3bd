// Contacts and trigger overlaps become collider pairs after each step; pairs are compared with
// the previous step's to raise enter, stay and exit. Fast bodies are swept: against solid
// geometry so they cannot tunnel (Bullet's own continuous collision skips compound shapes, so
// each convex part is swept instead), and against triggers so a thin gate crossed within one
// step still reports.

#include <algorithm>

#include "engine/bullet/bullet_physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine::bullet {

namespace {

// Contacts closer than this count as touching, m; Bullet keeps points up to 2 cm apart.
constexpr float kTouchDistance = 0.01f;

bool HasTouchingManifold(btDiscreteDynamicsWorld& world, btCollisionObject* a,
                         btBroadphaseProxy* b) {
    btBroadphasePair* pair = world.getPairCache()->findPair(a->getBroadphaseHandle(), b);
    if (!pair || !pair->m_algorithm)
        return false;
    thread_local btManifoldArray manifolds;  // reused: no allocation per query
    manifolds.resize(0);
    pair->m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
        if (manifolds[i]->getNumContacts() > 0)
            return true;
    return false;
}

// First solid surface a part of the body meets, ignoring what it already touches.
class ContinuousSweep final : public btCollisionWorld::ClosestConvexResultCallback {
public:
    ContinuousSweep(const BulletPhysicsWorld& w, btDiscreteDynamicsWorld& bt, BodyRec& b,
                    const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), world_(w), bt_(bt), body_(b) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const ObjectRec* rec = BulletPhysicsWorld::RecOf(o);
        if (!rec || rec->kind == RecKind::kTrigger || !o->hasContactResponse())
            return false;
        if (!world_.PairAllowed(&body_.rec, rec))
            return false;
        return !HasTouchingManifold(bt_, body_.body.get(), proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normal_in_world) override {
        btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                      : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                            r.m_hitNormalLocal;
        if (n.dot(m_convexToWorld - m_convexFromWorld) >= 0)
            return 1;  // moving away
        return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
    }

private:
    const BulletPhysicsWorld& world_;
    btDiscreteDynamicsWorld& bt_;
    BodyRec& body_;
};

// First static triangle mesh surface on a part centre's path. Convex shapes push a part out the
// nearest way however deep it sinks; only a mesh can take it in.
// The fixed triangle meshes whose bounds meet a box: all that the centres' paths inside the box
// can cross. One broadphase query for all of a body's parts; each path is then cast at these
// alone.
class SurfacesNear final : public btBroadphaseAabbCallback {
public:
    SurfacesNear(const BulletPhysicsWorld& w, BodyRec& b, std::vector<btCollisionObject*>& found)
        : found(found), world_(w), body_(b) {
        found.clear();
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const ObjectRec* rec = BulletPhysicsWorld::RecOf(o);
        if (rec && rec->kind == RecKind::kStatic && o->hasContactResponse() &&
            o->getCollisionShape()->isConcave() && world_.PairAllowed(&body_.rec, rec))
            found.push_back(o);
        return true;
    }
    std::vector<btCollisionObject*>& found;

private:
    const BulletPhysicsWorld& world_;
    BodyRec& body_;
};

// Whether anything a part's sweep could meet lies in a box: objects the sweep would test
// whose bounds overlap it, and for a triangle mesh a triangle inside it. Conservative: a yes
// only means the parts must be swept.
class MayHit final : public btBroadphaseAabbCallback {
public:
    MayHit(const BulletPhysicsWorld& w, BodyRec& b, const btVector3& lo, const btVector3& hi)
        : world_(w), body_(b), lo_(lo), hi_(hi) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const ObjectRec* rec = BulletPhysicsWorld::RecOf(o);
        if (!rec || rec->kind == RecKind::kTrigger || !o->hasContactResponse())
            return true;
        if (!world_.PairAllowed(&body_.rec, rec))
            return true;
        const btCollisionShape* shape = o->getCollisionShape();
        if (!shape->isConcave()) {
            hit = true;
            return false;
        }
        // The box in the mesh's own frame, then any triangle touching it.
        btTransform inv = o->getWorldTransform().inverse();
        btVector3 c = (lo_ + hi_) * 0.5f, e = (hi_ - lo_) * 0.5f;
        btVector3 lc = inv * c;
        const btMatrix3x3& r = inv.getBasis();
        btVector3 le(r[0].absolute().dot(e), r[1].absolute().dot(e), r[2].absolute().dot(e));
        AnyTriangle any;
        static_cast<const btConcaveShape*>(shape)->processAllTriangles(&any, lc - le, lc + le);
        hit = any.found;
        return !hit;
    }
    bool hit = false;

private:
    struct AnyTriangle final : btTriangleCallback {
        void processTriangle(btVector3*, int, int) override { found = true; }
        bool found = false;
    };
    const BulletPhysicsWorld& world_;
    BodyRec& body_;
    btVector3 lo_, hi_;
};

// Every trigger the body's box passes through.
class TriggerSweep final : public btCollisionWorld::ConvexResultCallback {
public:
    TriggerSweep(const BulletPhysicsWorld& w, BodyRec& b) : world_(w), body_(b) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectRec* rec =
            BulletPhysicsWorld::RecOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return rec && rec->kind == RecKind::kTrigger && world_.PairAllowed(&body_.rec, rec);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        if (const ObjectRec* rec = BulletPhysicsWorld::RecOf(r.m_hitCollisionObject))
            if (std::find(hits.begin(), hits.end(), rec->collider) == hits.end())
                hits.push_back(rec->collider);
        return 1;  // keep m_closestHitFraction at 1: all hits
    }
    std::vector<ColliderRec*> hits;

private:
    const BulletPhysicsWorld& world_;
    BodyRec& body_;
};

struct AnyOverlap final : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() < 0)
            overlap = true;
        return 0;
    }
    bool overlap = false;
};

// The closest contact of a pair, its normal pointing towards `self`.
struct NearestContact final : btCollisionWorld::ContactResultCallback {
    explicit NearestContact(const btCollisionObject* self) : self_(self) {
        m_closestDistanceThreshold = 0.05f;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (found && cp.getDistance() >= distance)
            return 0;
        found = true;
        distance = cp.getDistance();
        // The normal points from the second object towards the first.
        normal = w0->getCollisionObject() == self_ ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0;
    }
    bool found = false;
    float distance = 0;
    btVector3 normal{0, 1, 0};

private:
    const btCollisionObject* self_;
};

// Width of a box of half extents `half`, turned by `basis`, along the unit direction `dir`.
float WidthAlong(const btVector3& half, const btMatrix3x3& basis, const btVector3& dir) {
    float w = 0;
    for (int i = 0; i < 3; ++i) w += std::fabs(basis.getColumn(i).dot(dir)) * half[i];
    return 2 * w;
}

void FillSides(PairData& d, ColliderRec& a, ColliderRec& b) {
    d.a = a.collider;
    d.b = b.collider;
    d.a_object = a.object;
    d.b_object = b.object;
    if (a.body) {
        d.a_body = a.body->rb;
        d.a_body_object = a.body->object;
    }
    if (b.body) {
        d.b_body = b.body->rb;
        d.b_body_object = b.body->object;
    }
}

}  // namespace

bool BulletPhysicsWorld::CrossesSurface(BodyRec& b, const btTransform& end) {
    // A triangle has no inside: once a part's centre is behind a face, the contact pushes the
    // part on through it. A spin, or a slide along a wall the part already touches (which the
    // sweeps leave out), can carry a centre across however slowly the body moves, so the
    // centres' paths are checked every step, and a step that takes one across a face is undone.
    btRigidBody& body = *b.body;
    const int parts = b.compound->getNumChildShapes();
    // Reused: this runs for every moving body every step.
    thread_local std::vector<std::pair<btVector3, btVector3>> paths;
    thread_local std::vector<btCollisionObject*> surfaces;
    paths.clear();
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < parts; ++i) {
        const btTransform& child = b.compound->getChildTransform(i);
        const btVector3 from = (b.pre_step * child).getOrigin(), to = (end * child).getOrigin();
        if ((to - from).length2() < 1e-8f)
            continue;
        paths.emplace_back(from, to);
        lo.setMin(from);
        lo.setMin(to);
        hi.setMax(from);
        hi.setMax(to);
    }
    if (paths.empty())
        return false;
    SurfacesNear near(*this, b, surfaces);
    dynamics_->getBroadphase()->aabbTest(lo, hi, near);
    if (near.found.empty())
        return false;
    for (const auto& [from, to] : paths) {
        btCollisionWorld::ClosestRayResultCallback path(from, to);
        for (btCollisionObject* o : near.found) RayTestObject(from, to, *o, path);
        if (!path.hasHit())
            continue;
        body.setWorldTransform(b.pre_step);
        body.setInterpolationWorldTransform(b.pre_step);
        body.updateInertiaTensor();
        // The face's normal towards the side the centre came from.
        btVector3 n = path.m_hitNormalWorld.normalized();
        if (n.dot(to - from) > 0)
            n = -n;
        btVector3 v = body.getLinearVelocity();
        float into = v.dot(n);
        if (into < 0)
            body.setLinearVelocity(v - n * into);
        // The spin that carried it there would carry it there again.
        body.setAngularVelocity(btVector3(0, 0, 0));
        return true;
    }
    return false;
}

void BulletPhysicsWorld::SweepContinuous(BodyRec& b) {
    if (b.kinematic || b.solids.empty() || !b.in_world)
        return;
    btRigidBody& body = *b.body;
    const btTransform end = body.getWorldTransform();
    if (CrossesSurface(b, end))
        return;
    btVector3 motion = end.getOrigin() - b.pre_step.getOrigin();
    float distance = motion.length();
    if (distance < 1e-4f)
        return;
    // A part that moves less than half its own width cannot pass through a surface: the
    // discrete contacts catch it. Only faster steps are swept.
    btVector3 dir = motion / distance;
    bool fast = false;
    for (int i = 0; i < b.compound->getNumChildShapes() && !fast; ++i) {
        btMatrix3x3 basis = end.getBasis() * b.compound->getChildTransform(i).getBasis();
        fast = distance > 0.5f * WidthAlong(b.child_half[i], basis, dir);
    }
    if (!fast)
        return;
    // Most fast steps cross open air: when nothing lies in the box all parts sweep through,
    // none of the sweeps can hit.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
        const btTransform& child = b.compound->getChildTransform(i);
        btTransform from = b.pre_step * child;
        btVector3 shift = (end * child).getOrigin() - from.getOrigin();
        btVector3 plo, phi;
        b.compound->getChildShape(i)->getAabb(from, plo, phi);
        lo.setMin(plo);
        hi.setMax(phi);
        lo.setMin(plo + shift);
        hi.setMax(phi + shift);
    }
    const btVector3 slack(0.05f, 0.05f, 0.05f);
    MayHit may(*this, b, lo - slack, hi + slack);
    broadphase_->aabbTest(lo - slack, hi + slack, may);
    if (!may.hit)
        return;
    // Each convex part of the compound sweeps on its own, moving without turning: the first
    // part to meet a new surface stops the whole body there.
    float first = 1;
    const btCollisionObject* hit = nullptr;
    btVector3 hit_normal(0, 1, 0);
    for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
        btCollisionShape* shape = b.compound->getChildShape(i);
        if (!shape->isConvex())
            continue;
        const btTransform& child = b.compound->getChildTransform(i);
        btTransform from = b.pre_step * child;
        btTransform to(from.getBasis(), (end * child).getOrigin());
        ContinuousSweep sweep(*this, *dynamics_, b, from.getOrigin(), to.getOrigin());
        dynamics_->convexSweepTest(static_cast<btConvexShape*>(shape), from, to, sweep, 0);
        if (sweep.hasHit() && sweep.m_closestHitFraction < first) {
            first = sweep.m_closestHitFraction;
            hit = sweep.m_hitCollisionObject;
            hit_normal = sweep.m_hitNormalWorld.normalized();
        }
    }
    if (!hit)
        return;
    btTransform clamped;
    clamped.setOrigin(b.pre_step.getOrigin().lerp(end.getOrigin(), first));
    clamped.setRotation(b.pre_step.getRotation().slerp(end.getRotation(), first));
    body.setWorldTransform(clamped);
    body.setInterpolationWorldTransform(clamped);
    body.updateInertiaTensor();
    // A sweep's normal can lean at a face-on touch; the contact at the stopped pose cannot.
    NearestContact contact(&body);
    dynamics_->contactPairTest(&body, const_cast<btCollisionObject*>(hit), contact);
    btVector3 n = contact.found ? contact.normal : hit_normal;
    btVector3 v = body.getLinearVelocity();
    float into = v.dot(n);
    if (into < 0)
        body.setLinearVelocity(v - n * into);
}

void BulletPhysicsWorld::CollectPairs(std::map<PairKey, PairData>& out) {
    int count = dispatcher_->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0)
            continue;
        const ObjectRec* ra = RecOf(m->getBody0());
        const ObjectRec* rb = RecOf(m->getBody1());
        if (!PairAllowed(ra, rb))
            continue;
        bool trigger = ra->kind == RecKind::kTrigger || rb->kind == RecKind::kTrigger;
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            if (p.getDistance() >= (trigger ? 0.0f : kTouchDistance))
                continue;
            ColliderRec* ca = ColliderAt(ra, p.m_index0);
            ColliderRec* cb = ColliderAt(rb, p.m_index1);
            if (!ca || !cb || ca == cb)
                continue;
            bool swap = ca->serial > cb->serial;
            PairKey key = swap ? PairKey{cb->serial, ca->serial} : PairKey{ca->serial, cb->serial};
            auto it = out.find(key);
            bool fresh = it == out.end();
            if (fresh) {
                if (spare_pairs_.empty()) {
                    it = out.try_emplace(key).first;
                } else {
                    // A node of an earlier step, its contact list kept for its capacity.
                    auto node = std::move(spare_pairs_.back());
                    spare_pairs_.pop_back();
                    node.key() = key;
                    std::vector<ContactPoint> contacts = std::move(node.mapped().contacts_on_a);
                    contacts.clear();
                    node.mapped() = PairData{};
                    node.mapped().contacts_on_a = std::move(contacts);
                    it = out.insert(std::move(node)).position;
                }
            }
            PairData& d = it->second;
            if (fresh) {
                if (swap)
                    FillSides(d, *cb, *ca);
                else
                    FillSides(d, *ca, *cb);
                d.trigger = trigger;
                Vec3 va = ca->body ? ca->body->pre_velocity : Vec3::Zero();
                Vec3 vb = cb->body ? cb->body->pre_velocity : Vec3::Zero();
                d.relative_velocity_b_minus_a = swap ? va - vb : vb - va;
            }
            if (trigger)
                continue;
            // Bullet's normal points from body 1 towards body 0.
            Vec3 n = FromBt(p.m_normalWorldOnB);
            Vec3 normal_on_a = swap ? -n : n;
            Vec3 point_on_a = FromBt(swap ? p.m_positionWorldOnB : p.m_positionWorldOnA);
            d.contacts_on_a.push_back({point_on_a, normal_on_a, p.getDistance()});
            d.impulse_on_a += normal_on_a * p.getAppliedImpulse();
        }
    }
}

void BulletPhysicsWorld::CollectSweptTriggers(std::map<PairKey, PairData>& out) {
    for (BodyRec* b : body_order_) {
        if (b->kinematic || b->solids.empty() || !b->in_world)
            continue;
        // The box's centre at both ends first: most steps stop there.
        const btTransform& pose = b->body->getWorldTransform();
        btVector3 motion = pose(b->sweep_center) - b->pre_step(b->sweep_center);
        float distance = motion.length();
        // Moving less than its own width, the body overlaps a thin gate at one end of the step.
        if (distance < 1e-4f ||
            distance < WidthAlong(b->sweep_half, pose.getBasis(), motion / distance))
            continue;
        btTransform offset(btQuaternion::getIdentity(), b->sweep_center);
        btTransform from = b->pre_step * offset, to = pose * offset;
        TriggerSweep sweep(*this, *b);
        dynamics_->convexSweepTest(b->sweep_box.get(), from, to, sweep, 0);
        ColliderRec* self = b->solids[0];
        for (ColliderRec* trigger : sweep.hits) {
            bool swap = trigger->serial > self->serial;
            PairKey key = swap ? PairKey{self->serial, trigger->serial}
                               : PairKey{trigger->serial, self->serial};
            if (out.count(key) || pairs_.count(key))
                continue;
            // Still inside at the end: the next step reports a plain enter.
            AnyOverlap end;
            dynamics_->contactPairTest(b->body.get(), trigger->object_bt.get(), end);
            if (end.overlap)
                continue;
            PairData& d = out[key];
            if (swap)
                FillSides(d, *self, *trigger);
            else
                FillSides(d, *trigger, *self);
            d.trigger = true;
            d.swept = true;
        }
    }
}

namespace {

using Fn = std::function<void(Component&)>;

// Components on the collider's object, then on its body's object when that is another one.
void Send(const Ref<GameObject>& object, const Ref<GameObject>& body_object, const Fn& fn) {
    GameObject* objects[2] = {object.get(), body_object.get()};
    if (objects[1] == objects[0])
        objects[1] = nullptr;
    std::vector<Ref<Component>> targets;
    for (GameObject* o : objects) {
        if (!o || o->destroy_pending())
            continue;
        for (Component* c : o->GetComponents<Component>()) targets.emplace_back(c);
    }
    for (auto& ref : targets)
        if (Component* c = ref.get())
            fn(*c);
}

Collision MakeCollision(const PairData& d, bool for_a, bool with_contacts) {
    Collision c;
    c.collider = for_a ? d.b : d.a;
    c.rigidbody = for_a ? d.b_body : d.a_body;
    if (!with_contacts)
        return c;
    c.relative_velocity = for_a ? d.relative_velocity_b_minus_a : -d.relative_velocity_b_minus_a;
    c.impulse = for_a ? d.impulse_on_a : -d.impulse_on_a;
    c.contacts = d.contacts_on_a;
    if (!for_a)
        for (ContactPoint& p : c.contacts) p.normal = -p.normal;
    return c;
}

}  // namespace

void BulletPhysicsWorld::RecyclePairs(std::map<PairKey, PairData>& pairs) {
    constexpr size_t kMaxSpare = 64;
    while (!pairs.empty() && spare_pairs_.size() < kMaxSpare)
        spare_pairs_.push_back(pairs.extract(pairs.begin()));
    pairs.clear();
}

void BulletPhysicsWorld::DeliverExit(const PairData& d) {
    Collider* a = d.a.get();
    Collider* b = d.b.get();
    if (d.trigger) {
        if (b)
            Send(d.a_object, d.a_body_object, [b](Component& c) { c.OnTriggerExit(*b); });
        if (a)
            Send(d.b_object, d.b_body_object, [a](Component& c) { c.OnTriggerExit(*a); });
        return;
    }
    Collision for_a = MakeCollision(d, true, false), for_b = MakeCollision(d, false, false);
    Send(d.a_object, d.a_body_object, [&](Component& c) { c.OnCollisionExit(for_a); });
    Send(d.b_object, d.b_body_object, [&](Component& c) { c.OnCollisionExit(for_b); });
}

void BulletPhysicsWorld::DeliverEvents(std::map<PairKey, PairData>& current) {
    enum class Kind { kEnter, kStay, kExit, kCross };
    struct Event {
        Kind kind;
        const PairData* data;  // in `prev` or `current`, both untouched until the end
    };
    std::vector<Event> events;
    auto prev = std::move(pairs_);
    pairs_.clear();
    auto p = prev.begin();
    auto c = current.begin();
    while (p != prev.end() || c != current.end()) {
        if (c == current.end() || (p != prev.end() && p->first < c->first)) {
            events.push_back({Kind::kExit, &p->second});
            ++p;
        } else if (p == prev.end() || c->first < p->first) {
            events.push_back({c->second.swept ? Kind::kCross : Kind::kEnter, &c->second});
            if (!c->second.swept)
                pairs_.emplace_hint(pairs_.end(), *c);
            ++c;
        } else {
            // Keys ascend, so each insert lands at the end; a lasting contact raises no
            // event and can hand its node over.
            ++p;
            if (c->second.trigger) {
                events.push_back({Kind::kStay, &c->second});
                pairs_.emplace_hint(pairs_.end(), *c);
                ++c;
            } else {
                auto next = std::next(c);
                pairs_.insert(pairs_.end(), current.extract(c));
                c = next;
            }
        }
    }
    // Callbacks may disable colliders (their exits go out at once and they drop out of
    // pairs_); events of colliders gone that way are skipped.
    auto live = [](const Ref<Collider>& r) { return r && Handle(*r.get()) != nullptr; };
    for (const Event& e : events) {
        const PairData& d = *e.data;
        if (e.kind == Kind::kExit) {
            DeliverExit(d);
            continue;
        }
        if (!live(d.a) || !live(d.b))
            continue;
        Collider& a = *d.a.get();
        Collider& b = *d.b.get();
        if (d.trigger) {
            auto send = [&](auto member) {
                Send(d.a_object, d.a_body_object, [&](Component& x) { (x.*member)(b); });
                if (d.b.get())
                    Send(d.b_object, d.b_body_object, [&](Component& x) { (x.*member)(a); });
            };
            if (e.kind == Kind::kStay)
                send(&Component::OnTriggerStay);
            else
                send(&Component::OnTriggerEnter);
            if (e.kind == Kind::kCross && live(d.a) && live(d.b))
                send(&Component::OnTriggerExit);
        } else if (e.kind == Kind::kEnter) {
            Collision for_a = MakeCollision(d, true, true), for_b = MakeCollision(d, false, true);
            Send(d.a_object, d.a_body_object, [&](Component& x) { x.OnCollisionEnter(for_a); });
            Send(d.b_object, d.b_body_object, [&](Component& x) { x.OnCollisionEnter(for_b); });
        }
    }
    RecyclePairs(prev);
}

}  // namespace engine::bullet
