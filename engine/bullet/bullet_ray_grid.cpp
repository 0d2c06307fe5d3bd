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
    struct Span {
        int x0, x1, z0, z1;
    };
    std::vector<Span> spans(static_cast<size_t>(nodes));
    starts_.assign(static_cast<size_t>(cells_x_) * cells_z_ + 1, 0);
    for (int i = 0; i < nodes; ++i) {
        const btQuantizedBvhNode& node = array[i];
        if (!node.isLeafNode())
            continue;
        const btVector3 a = tree.unQuantize(node.m_quantizedAabbMin);
        const btVector3 b = tree.unQuantize(node.m_quantizedAabbMax);
        Span s{CellX(a.x() - pad_x), CellX(b.x() + pad_x), CellZ(a.z() - pad_z),
               CellZ(b.z() + pad_z)};
        spans[i] = s;
        for (int z = s.z0; z <= s.z1; ++z)
            for (int x = s.x0; x <= s.x1; ++x) ++starts_[static_cast<size_t>(z) * cells_x_ + x + 1];
    }
    for (size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
    leaves_.resize(starts_.back());
    std::vector<uint32_t> fill(starts_.begin(), starts_.end() - 1);
    // Nodes in ascending order, so each cell's list comes out sorted.
    for (int i = 0; i < nodes; ++i) {
        if (!array[i].isLeafNode())
            continue;
        const Span& s = spans[i];
        for (int z = s.z0; z <= s.z1; ++z)
            for (int x = s.x0; x <= s.x1; ++x)
                leaves_[fill[static_cast<size_t>(z) * cells_x_ + x]++] = i;
    }
}

}  // namespace engine::bullet
