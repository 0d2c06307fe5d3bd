#include "engine/bullet/bullet_ray_grid.h"

namespace engine::bullet {
namespace {

constexpr int kFewestLeaves = 64;        // below this a walk of the tree is as quick
constexpr float kCell = 8;               // metres; a wheel's ray falls in one cell
constexpr int64_t kMostCells = 1 << 18;  // larger meshes get larger cells

}  // namespace

void MeshRayGrid::Build(const btQuantizedBvh& tree, int nodes) {
    *this = MeshRayGrid();
    if (nodes < 2 * kFewestLeaves - 1)
        return;
    auto& array = const_cast<btQuantizedBvh&>(tree).getQuantizedNodeArray();
    const btVector3 lo = tree.unQuantize(array[0].m_quantizedAabbMin);
    const btVector3 hi = tree.unQuantize(array[0].m_quantizedAabbMax);
    // A ray's own box is rounded outwards to the grid of the tree before it is compared with a
    // leaf's: a leaf is listed in every cell within a few steps of that grid of its box.
    const unsigned short one[3] = {1, 1, 1}, zero[3] = {0, 0, 0};
    const btVector3 step = tree.unQuantize(one) - tree.unQuantize(zero);
    const float pad_x = 3 * step.x() + 1e-3f, pad_z = 3 * step.z() + 1e-3f;
    const float width = hi.x() - lo.x() + 2 * pad_x, depth = hi.z() - lo.z() + 2 * pad_z;
    float cell = kCell;
    while (static_cast<int64_t>(std::ceil(width / cell)) * std::ceil(depth / cell) > kMostCells)
        cell *= 2;
    x0_ = lo.x() - pad_x;
    z0_ = lo.z() - pad_z;
    inverse_cell_ = 1 / cell;
    cells_x_ = std::max(1, static_cast<int>(std::ceil(width / cell)));
    cells_z_ = std::max(1, static_cast<int>(std::ceil(depth / cell)));
    auto span_of = [&](const btQuantizedBvhNode& node, int& x0, int& x1, int& z0, int& z1) {
        const btVector3 a = tree.unQuantize(node.m_quantizedAabbMin);
        const btVector3 b = tree.unQuantize(node.m_quantizedAabbMax);
        x0 = CellX(a.x() - pad_x);
        x1 = CellX(b.x() + pad_x);
        z0 = CellZ(a.z() - pad_z);
        z1 = CellZ(b.z() + pad_z);
    };
    // A counting sort: counts per cell, their running sums as each cell's end, then the leaves
    // placed from the last node down, so each cell's list comes out ascending.
    const size_t cells = static_cast<size_t>(cells_x_) * cells_z_;
    starts_.assign(cells + 1, 0);
    int x0, x1, z0, z1;
    for (int i = 0; i < nodes; ++i) {
        if (!array[i].isLeafNode())
            continue;
        span_of(array[i], x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) ++starts_[static_cast<size_t>(z) * cells_x_ + x];
    }
    for (size_t c = 1; c < cells; ++c) starts_[c] += starts_[c - 1];
    starts_[cells] = starts_[cells - 1];
    leaves_.resize(starts_[cells]);
    for (int i = nodes - 1; i >= 0; --i) {
        if (!array[i].isLeafNode())
            continue;
        span_of(array[i], x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                leaves_[--starts_[static_cast<size_t>(z) * cells_x_ + x]] = i;
    }
}

}  // namespace engine::bullet
