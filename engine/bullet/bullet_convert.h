#pragma once
// Conversions between engine math and Bullet math. Both use the same quaternion and cross
// product conventions, so components map one to one.

#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace engine::bullet {

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform ToBt(Vec3 p, Quat q) {
    return btTransform(ToBt(q.Normalized()), ToBt(p));
}

}  // namespace engine::bullet
