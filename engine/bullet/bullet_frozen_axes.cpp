// Rotation freezes: spin about a frozen axis is removed before and after each step, and the
// frozen Euler angles are held against what the solver lets drift.

#include <cmath>

#include "engine/bullet/bullet_physics_world.h"

namespace engine::bullet {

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

}  // namespace engine::bullet
