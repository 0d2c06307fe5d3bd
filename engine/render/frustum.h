#pragma once
// View volumes for culling: six planes taken from a view-projection matrix.

#include <array>

#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {

struct Frustum {
    /// Plane i: Dot(n, p) + d ≥ 0 inside; stored as (n.x, n.y, n.z, d).
    std::array<Vec4, 6> planes{};

    /// The volume that `view_proj` maps into clip space (depth −1 … 1).
    static Frustum FromMatrix(const Mat4& view_proj);
    /// False only when the box is surely outside.
    bool Intersects(const Bounds& b) const;
    bool Contains(Vec3 p) const;
};

}  // namespace engine
