/*
 * Derives six planes from a matrix and tests boxes and points against them. The planes face
 * inwards, in the order left, right, bottom, top, near, far, and both tests stop at the first
 * plane that rejects.
 */
#include "engine/render/frustum.h"

#include <cmath>

namespace engine {

Frustum Frustum::FromMatrix(const Mat4& m) {
    auto row = [&](int r) { return Vec4{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](Vec4 a, Vec4 b, float s) {
        return Vec4{a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, a.w + b.w * s};
    };
    Frustum f;
    // Inside, -w ≤ x ≤ w holds in clip space: w + x ≥ 0 gives row 3 plus row 0, and w - x ≥ 0
    // gives row 3 minus row 0.
    f.planes = {add(r3, r0, 1),  add(r3, r0, -1), add(r3, r1, 1),
                add(r3, r1, -1), add(r3, r2, 1),  add(r3, r2, -1)};
    for (Vec4& p : f.planes) {
        float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (len > 0)
            p = {p.x / len, p.y / len, p.z / len, p.w / len};
    }
    return f;
}

bool Frustum::Intersects(const Bounds& b) const {
    if (b.empty)
        return false;
    for (const Vec4& p : planes) {
        // The box corner farthest along the plane's normal.
        Vec3 v{p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y,
               p.z >= 0 ? b.max.z : b.min.z};
        if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0)
            return false;
    }
    // A box near a frustum corner can lie outside without being wholly behind one plane, so true
    // means only "perhaps visible".
    return true;
}

bool Frustum::Contains(Vec3 v) const {
    for (const Vec4& p : planes)
        if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0)
            return false;
    return true;
}

}  // namespace engine
