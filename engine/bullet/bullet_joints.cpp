// Character joints on Bullet. A joint record lives as long as its component is live; its
// constraint exists only while both bodies are in the world and one of them is dynamic, and is
// dropped before either body leaves or is rebuilt (Bullet keeps raw pointers to both).

#include <algorithm>

#include "engine/bullet/bullet_physics_world.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/rigidbody.h"

namespace engine::bullet {

namespace {

constexpr float kPivotErp = 0.7f;
// A limit only acts once crossed, so a fast limb would overshoot by a step's turn; it starts at
// 90 % of the span instead.
constexpr float kLimitSoftness = 0.9f;

float Span(float degrees) {
    return Clamp(degrees, 0.0f, 180.0f) * kDeg2Rad;
}

void SetLimits(btTypedConstraint& c, JointKind kind, const float degrees[3]) {
    if (kind == JointKind::kHinge) {
        // Bullet's hinge turns about its frames' Z, which is the joint's swing axis. Its
        // relaxation is the limit's bounce: none, so a limb lands on its stop and stays.
        float span = Span(degrees[0]);
        static_cast<btHingeConstraint&>(c).setLimit(-span, span, kLimitSoftness, 0.3f, 0.0f);
    } else {
        static_cast<btConeTwistConstraint&>(c).setLimit(Span(degrees[0]), Span(degrees[1]),
                                                        Span(degrees[2]), kLimitSoftness);
    }
}

}  // namespace

void BulletPhysicsWorld::AddJoint(CharacterJoint& joint) {
    if (joints_.count(&joint))
        return;
    auto rec = std::make_unique<JointRec>();
    rec->joint = &joint;
    JointRec& j = *rec;
    joints_[&joint] = std::move(rec);
    joint_order_.push_back(&j);
    Owner(joint) = this;
    Handle(joint) = &j;
    ResolveJoint(j);
}

void BulletPhysicsWorld::RemoveJoint(CharacterJoint& joint) {
    auto it = joints_.find(&joint);
    if (it == joints_.end())
        return;
    JointRec& j = *it->second;
    DropConstraint(j);
    LinkJoint(j, nullptr, nullptr);
    std::erase(joint_order_, &j);
    Owner(joint) = nullptr;
    Handle(joint) = nullptr;
    joints_.erase(it);
}

void BulletPhysicsWorld::IgnoreCollision(Rigidbody& a, Rigidbody& b, bool ignore) {
    auto* ra = static_cast<const BodyRec*>(Handle(a));
    auto* rb = static_cast<const BodyRec*>(Handle(b));
    if (!ra || !rb || ra == rb)
        return;
    // The dispatcher asks PairAllowed again every step, so pairs already touching part too.
    if (ignore)
        ignored_.insert(std::minmax(ra, rb));
    else
        ignored_.erase(std::minmax(ra, rb));
}

void BulletPhysicsWorld::RemoveAllJoints() {
    for (JointRec* j : joint_order_) {
        DropConstraint(*j);
        Owner(*j->joint) = nullptr;
        Handle(*j->joint) = nullptr;
    }
    for (auto& [b, rec] : bodies_) rec->joints.clear();
    joint_order_.clear();
    joints_.clear();
}

void BulletPhysicsWorld::LinkJoint(JointRec& j, BodyRec* own, BodyRec* connected) {
    for (BodyRec* b : {j.own, j.connected})
        if (b)
            std::erase(b->joints, &j);
    j.own = own;
    j.connected = connected;
    for (BodyRec* b : {own, connected})
        if (b && std::find(b->joints.begin(), b->joints.end(), &j) == b->joints.end())
            b->joints.push_back(&j);
}

void BulletPhysicsWorld::ResolveJoint(JointRec& j) {
    CharacterJoint& joint = *j.joint;
    const Rigidbody* wanted = joint.connected_body.get();
    BodyRec* own = j.own;
    BodyRec* connected = j.connected;
    // The bodies only change when one comes or goes, or the joint names another partner.
    if (j.resolved_bodies != bodies_version_ || wanted != j.wanted) {
        own = nullptr;
        if (auto it = body_by_object_.find(&joint.game_object()); it != body_by_object_.end())
            own = it->second;
        connected = nullptr;
        if (wanted)
            if (auto it = bodies_.find(wanted); it != bodies_.end())
                connected = it->second.get();
        if (own == connected)
            connected = nullptr;  // a joint to its own body holds nothing
        j.resolved_bodies = bodies_version_;
    }
    bool relink = own != j.own || connected != j.connected || wanted != j.wanted;
    if (wanted != joint.reference_body())
        joint.ResetReference();  // a new partner: the limits centre on the pose as it is now
    if (relink) {
        DropConstraint(j);
        LinkJoint(j, own, connected);
        j.wanted = wanted;
    }
    float limits[3] = {joint.swing1_degrees, joint.swing2_degrees, joint.twist_degrees};
    if (j.constraint &&
        (joint.reference_serial() != j.built_serial || joint.enable_collision != j.collision ||
         joint.solver_iterations != j.iterations || joint.kind != j.kind))
        DropConstraint(j);
    if (!j.constraint) {
        BuildConstraint(j);
    } else if (!std::equal(limits, limits + 3, j.limits)) {
        std::copy(limits, limits + 3, j.limits);
        SetLimits(*j.constraint, j.kind, j.limits);
        j.own->body->activate(true);
    }
}

void BulletPhysicsWorld::PollJoints() {
    for (JointRec* j : joint_order_) ResolveJoint(*j);
}

void BulletPhysicsWorld::BuildConstraint(JointRec& j) {
    if (j.constraint || !j.own || !j.own->in_world)
        return;
    if (j.wanted && !j.connected)
        return;  // the partner is not live: slack
    if (j.connected && !j.connected->in_world)
        return;
    bool own_dynamic = !j.own->kinematic;
    bool connected_dynamic = j.connected && !j.connected->kinematic;
    if (!own_dynamic && !connected_dynamic)
        return;  // nothing to move; and the solver divides by the pair's inverse masses
    const CharacterJoint& joint = *j.joint;
    // Frames relative to each body's centre of mass, as Bullet keeps its bodies.
    btTransform frame_b(ToBt(joint.own_frame_rotation().Normalized()),
                        ToBt(joint.own_frame_position() - j.own->com));
    btTransform frame_a(
        ToBt(joint.connected_frame_rotation().Normalized()),
        ToBt(joint.connected_frame_position() - (j.connected ? j.connected->com : Vec3::Zero())));
    btRigidBody& a = j.connected ? *j.connected->body : btTypedConstraint::getFixedBody();
    j.kind = joint.kind;
    if (j.kind == JointKind::kHinge) {
        auto hinge = std::make_unique<btHingeConstraint>(a, *j.own->body, frame_a, frame_b);
        // The pivot and the two locked axes pull together faster than the contact default.
        hinge->setParam(BT_CONSTRAINT_ERP, kPivotErp, -1);
        j.constraint = std::move(hinge);
    } else {
        auto cone = std::make_unique<btConeTwistConstraint>(a, *j.own->body, frame_a, frame_b);
        // The pivot pulls together faster than the world's contact default.
        for (int axis = 0; axis < 3; ++axis) cone->setParam(BT_CONSTRAINT_ERP, kPivotErp, axis);
        j.constraint = std::move(cone);
    }
    j.limits[0] = joint.swing1_degrees;
    j.limits[1] = joint.swing2_degrees;
    j.limits[2] = joint.twist_degrees;
    SetLimits(*j.constraint, j.kind, j.limits);
    j.collision = joint.enable_collision;
    j.iterations = joint.solver_iterations;
    if (j.iterations > 0)
        j.constraint->setOverrideNumSolverIterations(j.iterations);
    j.built_serial = joint.reference_serial();
    dynamics_->addConstraint(j.constraint.get(), !j.collision && j.connected);
    j.own->body->activate(true);
    if (j.connected)
        j.connected->body->activate(true);
}

void BulletPhysicsWorld::DropConstraint(JointRec& j) {
    if (!j.constraint)
        return;
    dynamics_->removeConstraint(j.constraint.get());
    j.constraint.reset();
}

void BulletPhysicsWorld::DropConstraints(BodyRec& b) {
    for (JointRec* j : b.joints) DropConstraint(*j);
}

void BulletPhysicsWorld::BuildConstraints(BodyRec& b) {
    for (JointRec* j : b.joints) BuildConstraint(*j);
}

}  // namespace engine::bullet
