#pragma once
// Triangle-mesh shapes, built once per mesh and kept on disk: a mesh's search tree and its table
// of inner edges take most of a level's loading time, and the same city loads at every start.

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/bullet/bullet_convert.h"
#include "engine/bullet/bullet_ray_grid.h"
#include "engine/physics/collider.h"

namespace engine::bullet {

struct MeshShape {
    std::shared_ptr<const TriangleMesh> data;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btOptimizedBvh> tree;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btTriangleInfoMap> edges;  // smooths contacts across inner edges
    // The triangle a box query last found in each patch of ground, tried first by the next one
    // there: a probe under a riding bike meets the same triangle step after step.
    std::array<uint32_t, 32> box_hints{};
    MeshRayGrid ray_grid;  // the tree's leaves by plan cell, for short steep rays
};

/// Triangle `index` of `mesh`, its corners as Bullet reads those of an unscaled mesh.
inline void ReadTriangle(const TriangleMesh& mesh, int index, btVector3 (&corners)[3]) {
    const size_t first = 3 * static_cast<size_t>(index);
    for (int k = 0; k < 3; ++k) corners[k] = ToBt(mesh.vertices[mesh.indices[first + k]]);
}

/// The shape of `mesh`, which has at least one triangle. With a `cache_folder`, its tree and
/// edges come from the file there that matches the triangles, or are built and saved there for
/// the next start; a missing, stale or damaged file only costs the build.
std::shared_ptr<MeshShape> MakeMeshShape(std::shared_ptr<const TriangleMesh> mesh,
                                         const std::string& cache_folder);

}  // namespace engine::bullet
