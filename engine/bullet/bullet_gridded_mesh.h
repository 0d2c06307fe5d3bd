#pragma once
// A triangle mesh whose small box queries (a body's contacts with it) take the triangles from the
// plan grid of its tree's leaves: the same triangles, in the same order, as Bullet's walk of the
// tree gives, without visiting the dozens of overlapping boxes the city's long streets make.

#include <btBulletCollisionCommon.h>

#include "engine/bullet/bullet_ray_grid.h"
#include "engine/physics/collider.h"

namespace engine::bullet {

class GriddedMeshShape final : public btBvhTriangleMeshShape {
public:
    /// `triangles` and `grid` outlive the shape; the grid may be filled in after the tree is set.
    GriddedMeshShape(btStridingMeshInterface* mesh, const TriangleMesh& triangles,
                     const MeshRayGrid& grid)
        : btBvhTriangleMeshShape(mesh, true, false), triangles_(triangles), grid_(grid) {}

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabb_min,
                             const btVector3& aabb_max) const override;

private:
    const TriangleMesh& triangles_;
    const MeshRayGrid& grid_;
};

}  // namespace engine::bullet
