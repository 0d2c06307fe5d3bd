#pragma once
// A plan-view grid over a mesh's tree: for each cell, the tree's leaves whose boxes reach over it,
// in the order the tree's walk meets them. A short, steep ray (a wheel's) then meets only the
// leaves under it: the city's streets are long triangles, their boxes overlap, and a walk of the
// tree visits some eighty nodes for an answer of two triangles.

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::bullet {

class MeshRayGrid {
public:
    /// Lists the leaves among the first `nodes` nodes of `tree`; a small tree gets no grid.
    void Build(const btQuantizedBvh& tree, int nodes);

    /// Calls `visit(node)` for each leaf whose box may reach over the plan box [x0, x1] × [z0, z1]
    /// (mesh frame), by ascending node index, each once. False, visiting none, when there is no
    /// grid or the box spans more than two cells either way.
    template <class Visit>
    bool ForEachLeafUnder(float x0, float z0, float x1, float z1, Visit&& visit) const {
        if (cells_x_ == 0 || !(x0 <= x1) || !(z0 <= z1))
            return false;
        const int cx0 = CellX(x0), cx1 = CellX(x1), cz0 = CellZ(z0), cz1 = CellZ(z1);
        if (cx1 - cx0 > 1 || cz1 - cz0 > 1)
            return false;
        // Up to four sorted lists, merged.
        const int32_t* at[4];
        const int32_t* end[4];
        int lists = 0;
        for (int z = cz0; z <= cz1; ++z)
            for (int x = cx0; x <= cx1; ++x) {
                const size_t cell = static_cast<size_t>(z) * cells_x_ + x;
                at[lists] = leaves_.data() + starts_[cell];
                end[lists] = leaves_.data() + starts_[cell + 1];
                ++lists;
            }
        if (lists == 1) {
            for (const int32_t* p = at[0]; p != end[0]; ++p) visit(*p);
            return true;
        }
        for (;;) {
            int32_t next = INT32_MAX;
            for (int k = 0; k < lists; ++k)
                if (at[k] != end[k])
                    next = std::min(next, *at[k]);
            if (next == INT32_MAX)
                return true;
            for (int k = 0; k < lists; ++k)
                if (at[k] != end[k] && *at[k] == next)
                    ++at[k];
            visit(next);
        }
    }

private:
    int CellX(float x) const { return Clamped((x - x0_) * inverse_cell_, cells_x_); }
    int CellZ(float z) const { return Clamped((z - z0_) * inverse_cell_, cells_z_); }
    static int Clamped(float cell, int cells) {
        if (!(cell > 0))
            return 0;
        return cell >= static_cast<float>(cells) ? cells - 1 : static_cast<int>(cell);
    }

    float x0_ = 0, z0_ = 0, inverse_cell_ = 0;
    int cells_x_ = 0, cells_z_ = 0;
    std::vector<uint32_t> starts_;  // per cell, into leaves_; one more at the end
    std::vector<int32_t> leaves_;   // node indices, ascending within a cell
};

}  // namespace engine::bullet
