// Components joining and leaving the world: each gets its record, and colliders and wheels
// follow the nearest body above them as bodies come and go.

#include <algorithm>

#include "engine/bullet/bullet_physics_world.h"

namespace engine::bullet {

// Enters the collider in every index before its shape is built: colliders_ owns the record, while
// collider_order_ and the collider's handle hold plain pointers to it. A collider already known is
// left as it is.
void BulletPhysicsWorld::AddCollider(Collider& collider) {
    if (colliders_.count(&collider))
        return;
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &collider;
    rec->object = &collider.game_object();
    // The serial names this registration in the keys of pairs_, which RemoveCollider searches to
    // find the contacts to end.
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
    // The record is taken out of the map, not destroyed with its entry, because the detach and the
    // serial comparison below still read it; it dies when this function returns.
    std::unique_ptr<ColliderRec> rec = std::move(it->second);
    colliders_.erase(it);
    std::erase(collider_order_, rec.get());
    DetachCollider(*rec);
    Owner(collider) = nullptr;
    Handle(collider) = nullptr;
    // Exits at once, while the collider still exists.
    std::vector<PairData> gone;
    // Matching pairs leave pairs_ before any exit is delivered, so nothing DeliverExit sets off
    // can upset this walk or find the ended pairs again.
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

// Call with body_by_object_ already changed, since FindBodyFor is asked for the nearest body as it
// now stands. AddBody passes only the arriving body, RemoveBody only the leaving one, which must
// still exist. For example, when B arrives between collider C and its body A, C leaves A's lists,
// A is rebuilt, and C is attached to B; a collider with a body nearer than B stays put.
void BulletPhysicsWorld::Rehome(BodyRec* leaving, BodyRec* arriving) {
    // Colliders and wheels whose nearest body changed move over.
    std::vector<ColliderRec*> moved;
    for (ColliderRec* c : collider_order_) {
        BodyRec* now = FindBodyFor(*c->object);
        if ((c->body == leaving && leaving) || (now != c->body && now == arriving))
            moved.push_back(c);
    }
    for (ColliderRec* c : moved) {
        // The Bullet world keeps a plain pointer to the object, so it must be taken out before the
        // object is destroyed.
        if (c->object_bt) {
            dynamics_->removeCollisionObject(c->object_bt.get());
            c->object_bt.reset();
        }
        // A body that stays has to lose the collider from its lists, and is rebuilt if the
        // collider was solid. The leaving body is skipped, as its lists are emptied in one go
        // below.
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
    // Attaching waits until every moved collider has been detached, so no body is rebuilt around
    // one that is about to go.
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
    // Bullet treats a mass of zero as static, so the mass is held at 1e-4 or more. Motion state
    // and shape start out null.
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-4f), nullptr, nullptr);
    b.body = std::make_unique<btRigidBody>(info);
    // The pointer leads to a tagged record inside the BodyRec, which sits on the heap and keeps
    // its address when its unique_ptr moves into bodies_.
    b.body->setUserPointer(&b.rec);
    b.body->setDamping(0, 0);
    // No gyroscopic term: it misbehaves with a frozen (zero-inertia) axis.
    b.body->setFlags(b.body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    b.body->setSleepingThresholds(0.08f, 0.1f);
    bodies_[&rb] = std::move(rec);
    body_by_object_[b.object] = &b;
    ++bodies_version_;
    body_order_.push_back(&b);
    out_order_dirty_ = true;
    Owner(rb) = this;
    Handle(rb) = &b;
    RebuildBody(b);
    // Comes after the body is entered in the maps and built, because the colliders and wheels
    // below it are now handed over to it.
    Rehome(nullptr, &b);
    Publish(rb, rb.velocity(), rb.angular_velocity(),
            FromBt(b.body->getWorldTransform().getOrigin()), false);
}

void BulletPhysicsWorld::RemoveBody(Rigidbody& rb) {
    auto it = bodies_.find(&rb);
    if (it == bodies_.end())
        return;
    BodyRec* b = it->second.get();
    // Walks a copy, so relinking may edit b->joints. Each joint outlives the body with the lost
    // end set to null: one from b to d is relinked as (null, d). The constraint goes first, since
    // it refers to the Bullet body.
    for (JointRec* j : std::vector<JointRec*>(b->joints)) {
        DropConstraint(*j);
        LinkJoint(*j, j->own == b ? nullptr : j->own, j->connected == b ? nullptr : j->connected);
    }
    if (b->in_world)
        dynamics_->removeRigidBody(b->body.get());
    b->in_world = false;
    // These pairs hold plain pointers; one left behind could match a later body allocated at the
    // same address.
    std::erase_if(ignored_, [b](const auto& pair) { return pair.first == b || pair.second == b; });
    body_by_object_.erase(b->object);
    ++bodies_version_;
    std::erase(body_order_, b);
    out_order_dirty_ = true;
    Owner(rb) = nullptr;
    Handle(rb) = nullptr;
    Rehome(b, nullptr);
    for (auto& [w, rec] : wheels_)
        if (rec->body == b)
            rec->body = FindBodyFor(rec->wheel->game_object());
    // Destroys the body, so it comes last: the joints, the world and Rehome all needed it alive
    // until here.
    bodies_.erase(it);
}

void BulletPhysicsWorld::AddWheel(WheelCollider& wheel) {
    if (wheels_.count(&wheel))
        return;
    auto rec = std::make_unique<WheelRec>();
    rec->wheel = &wheel;
    rec->body = FindBodyFor(wheel.game_object());
    // A wheel with no body above it is still recorded; Rehome links it if a body arrives later.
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
    // The body's list points at the record, so the entry goes before the record is freed.
    if (BodyRec* b = it->second->body)
        std::erase(b->wheels, it->second.get());
    Owner(wheel) = nullptr;
    Handle(wheel) = nullptr;
    wheels_.erase(it);
}

}  // namespace engine::bullet
