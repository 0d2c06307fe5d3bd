/*
 * Answers a box query on a triangle mesh from the plan grid of leaves, testing each candidate
 * leaf's box before its triangle goes to the callback. Without a tree, with scaling, or when the
 * grid declines the box, Bullet's own walk runs the whole query instead.
 */
#include "engine/bullet/bullet_gridded_mesh.h"

#include "engine/bullet/bullet_mesh_cache.h"

namespace engine::bullet {

void GriddedMeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabb_min,
                                           const btVector3& aabb_max) const {
    btOptimizedBvh* tree = const_cast<GriddedMeshShape*>(this)->getOptimizedBvh();
    // ReadTriangle takes the vertices unscaled, so a scaled mesh must not come this way.
    if (tree && getMeshInterface()->getScaling() == btVector3(1, 1, 1)) {
        // As Bullet's walk: the query's box in the tree's 16-bit grid against each leaf's.
        unsigned short lo[3], hi[3];
        // Rounding goes outwards: a lower edge at 7.6 grid steps becomes 6, an upper one 9.
        tree->quantizeWithClamp(lo, aabb_min, 0);
        tree->quantizeWithClamp(hi, aabb_max, 1);
        const QuantizedNodeArray& nodes = tree->getQuantizedNodeArray();
        const bool done = grid_.ForEachLeafUnder(
            aabb_min.x(), aabb_min.z(), aabb_max.x(), aabb_max.z(), [&](int i) {
                const btQuantizedBvhNode& node = nodes[i];
                if (!testQuantizedAabbAgainstQuantizedAabb(lo, hi, node.m_quantizedAabbMin,
                                                           node.m_quantizedAabbMax))
                    return;
                btVector3 triangle[3];
                ReadTriangle(triangles_, node.getTriangleIndex(), triangle);
                callback->processTriangle(triangle, node.getPartId(), node.getTriangleIndex());
            });
        if (done)
            return;
    }
    btBvhTriangleMeshShape::processAllTriangles(callback, aabb_min, aabb_max);
}

}  // namespace engine::bullet
