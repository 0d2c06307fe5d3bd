// The world's state in and out of Bullet around each step: moved transforms, pending forces
// and velocities, and poses written back parents first.

#include <algorithm>
#include <cmath>

#include "engine/bullet/bullet_physics_world.h"

namespace engine::bullet {

// Finds game-side moves by comparing each object's pose with the one last recorded here or by
// SyncOut; a body whose object has not moved since keeps the pose Bullet gave it.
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
        // Bullet takes a kinematic body's velocity from the gap between its interpolation and
        // world transforms, so both are set and a teleport adds no velocity.
        b->body->setInterpolationWorldTransform(pose);
        // The world-space inverse inertia depends on the orientation, so it must follow every
        // direct write of the transform.
        b->body->updateInertiaTensor();
        RecordFrozenAngles(*b);
        b->body->activate(true);
        b->synced_position = p;
        b->synced_rotation = q;
        dynamics_->updateSingleAabb(b->body.get());
        PlaceAttachedTriggers(*b);
    }
}

// Order matters: settings may rebuild a body, presence decides in_world, and teleports land before
// queued moves and forces build on the pose.
void BulletPhysicsWorld::SyncIn(float) {
    ApplySettings();
    UpdatePresence();
    SyncTransforms();
    if (!joint_order_.empty())
        PollJoints();
    for (BodyRec* b : body_order_) {
        Rigidbody::Pending& p = PendingOf(*b->rb);
        // Cleared each step, so SyncOut writes a kinematic body back only when MoveBody ran in
        // this one.
        b->moved_kinematic = false;
        if (!b->in_world) {
            if (p.any)
                p = Rigidbody::Pending{};  // kinematic and unmoved: nothing of it applies
            continue;
        }
        if (p.any) {
            // The move comes before the forces, because ApplyForces measures its lever arms from
            // the body's new centre of mass.
            if (p.move_position || p.move_rotation)
                MoveBody(*b, p);
            if (!b->kinematic)
                ApplyForces(*b, p);
            p = Rigidbody::Pending{};
        }
        // Read after the queue is applied: impulses and velocity changes are already in it, while
        // forces only enter once Bullet integrates them.
        b->pre_velocity = FromBt(b->body->getLinearVelocity());
        ReadWheelMounts(*b);
    }
}

// Compares the public settings with those last applied. At most one branch runs for a body, with a
// rebuild for a kinematic switch tested first.
void BulletPhysicsWorld::ApplySettings() {
    // Rebuilding a body leaves the order alone, so no copy of it is needed.
    for (size_t i = 0; i < body_order_.size(); ++i) {
        BodyRec* b = body_order_[i];
        Rigidbody& rb = *b->rb;
        Rigidbody::Pending& p = PendingOf(rb);
        if (rb.is_kinematic != b->kinematic) {
            RebuildBody(*b);
        } else if (p.center_of_mass_changed) {
            // Without an explicit centre of mass there is nothing to shift to, hence the rebuild.
            // An explicit one is in object space and takes the scale: 0.5 up at scale 2 is 1 m.
            if (!rb.center_of_mass_set())
                RebuildBody(*b);
            else
                ShiftCenterOfMass(*b,
                                  Scale(rb.center_of_mass(), b->object->transform().lossy_scale()));
        } else if (rb.mass != b->applied_mass || rb.constraints != b->applied_constraints ||
                   rb.use_gravity != b->applied_gravity) {
            // A change of mass or gravity alone must keep the frozen angles already held.
            if (rb.constraints != b->applied_constraints)
                RecordFrozenAngles(*b);
            ApplyMassProps(*b);
        }
    }
}

// Starts from the object's present pose, so a move that sets only position keeps the rotation, and
// the other way round.
void BulletPhysicsWorld::MoveBody(BodyRec& b, const Rigidbody::Pending& p) {
    btRigidBody& body = *b.body;
    btTransform obj = ObjectPose(*b.object);
    if (p.move_position)
        obj.setOrigin(ToBt(*p.move_position));
    if (p.move_rotation)
        obj.setRotation(ToBt(*p.move_rotation));
    // Bullet's body origin is the centre of mass: an unrotated object sent to (2, 0, 0) with com
    // (0, 0.5, 0) puts the body at (2, 0.5, 0).
    btTransform pose = obj * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
    body.setWorldTransform(pose);
    // A kinematic body's interpolation transform stays behind on purpose: Bullet turns the gap
    // into velocity, so 0.1 m in a 0.02 s step pushes contacts at 5 m/s. A dynamic body just
    // jumps, its velocity untouched.
    if (b.kinematic)
        b.moved_kinematic = true;
    else
        body.setInterpolationWorldTransform(pose);
    body.updateInertiaTensor();
    RecordFrozenAngles(b);
}

// Set velocities overwrite first and changes add on top, so both count when queued in one step.
// Impulses act on the velocity at once; forces wait in Bullet's accumulators for the step.
void BulletPhysicsWorld::ApplyForces(BodyRec& b, const Rigidbody::Pending& p) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    float mass = std::max(rb.mass, 1e-4f);
    // Bullet's force and impulse calls apply this factor themselves, but setLinearVelocity writes
    // raw, so velocities are masked here by hand.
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
    // R·diag(I)·Rᵀ turns the body-axis moments into a world tensor; torque I·α then gives the
    // angular acceleration α whatever the inertia.
    btMatrix3x3 inertia = basis.scaled(b.local_inertia) * basis.transpose();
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
                // Bullet divides by mass again, so 10 m/s² on 200 kg goes in as 2000 N.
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
    // Comes last so that it also clears the velocities added above. A body with wheels is not put
    // to sleep here, and sleep wins over wake on the others.
    if (p.sleep && b.wheels.empty()) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.setActivationState(ISLAND_SLEEPING);
    } else if (p.wake) {
        body.activate(true);
    }
}

void BulletPhysicsWorld::ReadWheelMounts(BodyRec& b) {
    // Wheels ride on the object's pose as the game last placed them.
    for (WheelRec* w : b.wheels) {
        const Transform& t = w->wheel->transform();
        if (t.parent() == b.object) {
            if (t.local_position() == w->seen_position && t.local_rotation() == w->seen_rotation)
                continue;
            w->seen_position = t.local_position();
            w->seen_rotation = t.local_rotation();
            // The mount lives in the body's unscaled frame, so the parent's scale is multiplied
            // in: (0, -0.5, 1) at scale 2 becomes (0, -1, 2).
            w->local_position = Scale(t.local_position(), b.object->transform().lossy_scale());
            w->local_rotation = t.local_rotation();
            w->local = ToBt(w->local_position, w->local_rotation);
        } else {
            // A wheel that is not a direct child may be moved by objects in between, so its mount
            // is worked out from world poses every step.
            btTransform rel = ObjectPose(*b.object).inverse() * ObjectPose(w->wheel->game_object());
            w->local_position = FromBt(rel.getOrigin());
            w->local_rotation = FromBt(rel.getRotation());
            w->local = ToBt(w->local_position, w->local_rotation);
            // NaN equals nothing, itself included, so a wheel that later becomes a direct child is
            // read afresh.
            w->seen_position = {NAN, NAN, NAN};
        }
    }
}

void BulletPhysicsWorld::SortParentsFirst() {
    // A separate copy is sorted, leaving body_order_ alone; it stays sorted between steps, so
    // usually the check below is all the work.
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
        // Depths 0, 1, 0 fail at the third body and sort to 0, 0, 1. Bodies outside the world keep
        // an old depth, which does no harm as their transforms are not written.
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
        // Undoes the centre of mass offset that MoveBody applies. The wheel loop below reads this
        // pose, so the bodies must be finished first.
        b->object_pose = pose * btTransform(btQuaternion::getIdentity(), ToBt(-b->com));
        b->object_rotation = FromBt(b->object_pose.getRotation());
        if (!b->kinematic || b->moved_kinematic) {
            t.SetPositionAndRotation(FromBt(b->object_pose.getOrigin()), b->object_rotation);
            // Read back from the transform rather than from the pose, so rounding through the
            // parents is not taken for a game move by SyncTransforms.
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
        // The wheel hangs by the travel left: 0.3 m of suspension compressed by 0.1 m puts the
        // centre 0.2 m below the mount.
        Vec3 center = top - up * (std::max(0.0f, wheel.suspension_distance) - wheel.compression());
        float& spin = SpinAngle(wheel);
        // Wrapped to one turn: 10 rad/s over 0.02 s adds about 11.5 degrees, so 355 becomes about
        // 6.5.
        spin = Repeat(spin + Omega(wheel) * step_dt_ * kRad2Deg, 360.0f);
        WheelHit hit;
        // The wheel step published this contact without a pose, so it is fetched and published
        // again with the final centre and rotation.
        wheel.GetGroundHit(hit);
        Publish(wheel, wheel.is_grounded(), hit, wheel.compression(), center,
                rotation * Quat::AngleAxis(spin, Vec3::Right()));
    }
}

}  // namespace engine::bullet
