// Rigid bodies assembled from their solid colliders: centre of mass, inertia, compound shape,
// and whether the body is in the Bullet world at all.

#include <algorithm>

#include "engine/bullet/bullet_physics_world.h"
#include "engine/core/log.h"

namespace engine::bullet {

// Climbs from the object itself through its parents, so the nearest body wins. Null means that no
// body owns the object, and its solid colliders become static.
BodyRec* BulletPhysicsWorld::FindBodyFor(GameObject& object) const {
    for (GameObject* o = &object; o; o = o->transform().parent())
        if (auto it = body_by_object_.find(o); it != body_by_object_.end())
            return it->second;
    return nullptr;
}

// Sorts a collider into one of three roles. A solid one under a body becomes a child of that
// body's compound, a trigger gets a collision object of its own, and a solid one without a body
// becomes static scenery. c.body is set even when the method returns early without a shape or with
// a refused mesh; DetachCollider copes with both, since the collider is then in neither list.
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
        // A new solid changes the centre of mass, the inertia and the child list together, so the
        // whole body is rebuilt.
        RebuildBody(*c.body);
        return;
    }
    c.rec.kind = c.collider->is_trigger ? RecKind::kTrigger : RecKind::kStatic;
    c.rec.body = c.body;
    c.rec.collider = &c;
    c.object_bt = std::make_unique<btCollisionObject>();
    c.object_bt->setCollisionShape(shape);
    // Bullet keeps this raw pointer, so the ColliderRec must stay at its address while the object
    // is in the world.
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
        // Bullet skips a pair when neither object is active. A trigger that never sleeps is
        // therefore still tested against bodies that have gone to sleep.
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

// Undoes AttachCollider for each of its roles. The collision object leaves the world before it is
// freed, because the world holds only a raw pointer to it.
void BulletPhysicsWorld::DetachCollider(ColliderRec& c) {
    if (c.object_bt) {
        dynamics_->removeCollisionObject(c.object_bt.get());
        c.object_bt.reset();
    }
    if (c.body) {
        BodyRec& b = *c.body;
        std::erase(b.triggers, &c);
        if (std::find(b.solids.begin(), b.solids.end(), &c) != b.solids.end()) {
            // The collider must be out of the list before the rebuild, or it would be built into
            // the new compound again.
            std::erase(b.solids, &c);
            RebuildBody(b);
        }
    }
    c.body = nullptr;
}

// Brings the Bullet body's mass, inertia, frozen axes and gravity in line with the Rigidbody. It
// reads b.com and the solids' local poses, so those must be up to date first.
void BulletPhysicsWorld::ApplyMassProps(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    float mass = std::max(rb.mass, 1e-4f);
    b.applied_mass = rb.mass;
    b.applied_constraints = rb.constraints;
    b.applied_gravity = rb.use_gravity;
    // The flags are read before setMassProps, which marks a body of mass 0 as static. Writing them
    // back afterwards drops that mark and leaves the body kinematic only.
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
            // Solids without any volume share the mass equally, which avoids a division by zero.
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
        // Bullet takes zero inertia as infinite, so the body cannot be turned about that axis.
        // This has to follow the floor above, which would otherwise lift the zero again.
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
    // setMassProps changes only the local inertia; this derives the world tensor from it and the
    // current rotation.
    body.updateInertiaTensor();
}

// Builds the body anew from its list of solids: local poses, centre of mass, compound, sweep
// boxes, mass and pose, in that order, as each step uses the ones before. The body leaves the
// world first because its shape is replaced underneath it. At the end it either enters again,
// which also rebuilds the constraints, or stays out when Inert says so.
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
        // The mean of the centres weighted by volume: volumes 1 at x = 0 and 3 at x = 4 give 12 /
        // 4 = 3. Without volume the object's origin serves.
        b.com = total_volume > 0 ? centroid / total_volume : Vec3::Zero();
        PublishCentroid(rb, b.com);
    }
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (size_t i = 0; i < b.solids.size(); ++i) {
        ColliderRec* c = b.solids[i];
        // The index matches the order of addChildShape; ShiftCenterOfMass later moves the children
        // by it.
        c->child_index = static_cast<int>(i);
        // Bullet puts a body's origin at its centre of mass, so each child is placed relative to
        // b.com.
        b.compound->addChildShape(ToBt(c->local_center - b.com, c->local_rotation), ShapeOf(*c));
    }
    btCollisionShape* shape = b.compound.get();
    if (b.solids.empty()) {
        // A body without solids still needs a shape, so it gets a 5 cm sphere, and the flag set
        // below keeps that sphere from pushing anything.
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
        // A Bullet body carries one friction and one restitution for its whole shape, so the first
        // solid decides for all of them.
        b.body->setFriction(b.solids[0]->collider->friction);
        b.body->setRestitution(b.solids[0]->collider->bounciness);
    }
    // The box that stands in for the whole shape in trigger sweeps.
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    b.sweep_center = (lo + hi) * 0.5f;
    b.sweep_half = (hi - lo) * 0.5f;
    // Kept in the same order as b.solids, one half extent per child.
    b.child_half.clear();
    for (ColliderRec* c : b.solids) {
        ShapeOf(*c)->getAabb(btTransform::getIdentity(), lo, hi);
        b.child_half.push_back((hi - lo) * 0.5f);
    }
    b.sweep_box = std::make_unique<btBoxShape>(b.sweep_half);
    ApplyMassProps(b);
    btTransform pose = obj * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
    b.body->setWorldTransform(pose);
    // Setting the interpolation pose too keeps Bullet from blending in from the old place.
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

// Tells whether the simulation can do without this body: it is kinematic, has no colliders or
// wheels, has no move waiting, and no joint ties it to a body that is not kinematic. A kinematic
// anchor with a dynamic body hanging from it must stay in the world, for example.
bool BulletPhysicsWorld::Inert(const BodyRec& b) const {
    if (!b.kinematic || !b.solids.empty() || !b.triggers.empty() || !b.wheels.empty())
        return false;
    const Rigidbody::Pending& p = PendingOf(*b.rb);
    if (p.move_position || p.move_rotation)
        return false;
    for (const JointRec* j : b.joints) {
        // The body can be either end of the joint, so this picks the opposite one; null means
        // there is no body at that end.
        const BodyRec* other = j->own == &b ? j->connected : j->own;
        if (other && !other->kinematic)
            return false;
    }
    return true;
}

// Puts a body that is not in the world into it. The pose is read from the object again, because
// the object may have moved while the body was out.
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

// Constraints refer to the body, so they go before it does. From here the body follows its
// object's transform again.
void BulletPhysicsWorld::Leave(BodyRec& b) {
    DropConstraints(b);
    dynamics_->removeRigidBody(b.body.get());
    b.in_world = false;
    SetFollowsTransform(*b.rb, true);
}

// Acts only where presence and need disagree, so a body whose state has not changed keeps its
// constraints and velocity.
void BulletPhysicsWorld::UpdatePresence() {
    for (BodyRec* b : body_order_) {
        bool inert = Inert(*b);
        if (inert && b->in_world)
            Leave(*b);
        else if (!inert && !b->in_world)
            Enter(*b);
    }
}

// Moves the centre of mass without moving the object or rebuilding the compound. With no rotation,
// a body at x = 5 with its centre at 1 belongs to an object at 4; a new centre of 3 puts the body
// at 7.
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
    // The new centre is another point of the same spinning body, so its velocity differs by the
    // spin. At 1 rad/s about z, a shift of 2 along x adds 2 along y.
    b.body->setLinearVelocity(b.body->getLinearVelocity() +
                              b.body->getAngularVelocity().cross(shift));
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    // Inertia depends on each solid's distance from the centre of mass, so it is worked out again.
    ApplyMassProps(b);
    if (b.in_world)
        dynamics_->updateSingleAabb(b.body.get());
    BuildConstraints(b);
}

// Bullet does not carry these separate objects along with the body, so each is placed from its
// collider's pose. Refreshing the bounds lets the broadphase find it at the new place.
void BulletPhysicsWorld::PlaceAttachedTriggers(BodyRec& b) {
    for (ColliderRec* c : b.triggers) {
        if (!c->object_bt)
            continue;
        ColliderWorldPose(*c, c->last_position, c->last_rotation);
        c->object_bt->setWorldTransform(ToBt(c->last_position, c->last_rotation));
        dynamics_->updateSingleAabb(c->object_bt.get());
    }
}

}  // namespace engine::bullet
