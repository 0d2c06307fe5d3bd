#pragma once
// Static renderers merged into big world-space buffers, split into blocks of the city so culling
// still works: for drawing, one per layer and material, except that untextured opaque materials
// differing only in colour share a batch through a palette; for the shadow pass, one per layer.
// Rebuilt when the set of static renderers or their materials' kind changes.

#include <memory>
#include <vector>

#include "engine/gles/gpu_cache.h"
#include "engine/render/mesh.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace engine::gles {

/// Triangles of a batch that all face along one world axis, so a camera behind every one of
/// them can skip the lot (back faces would be culled anyway, after their vertices were shaded).
struct FacingGroup {
    GLsizei first = 0, count = 0;  // in indices
    int axis = -1;                 // kFacingAxes index; -1: mixed directions, always drawn
    float nearest = 0;             // least offset of the group's vertices along the axis
    float slack = 0;               // how far the face normals stray from the axis (a sine)
    Bounds bounds;
};

/// Facing directions in index-buffer order, chosen so the groups one view sees mostly touch.
inline constexpr int kFacingAxisCount = 6;
extern const Vec3 kFacingAxes[kFacingAxisCount];

/// Index ranges of a batch to draw, neighbours merged.
struct IndexRanges {
    struct Range {
        GLsizei first, count;
    };
    Range ranges[kFacingAxisCount + 1];
    int size = 0;
};

/// Materials one batch can draw at once; each vertex carries its material's slot.
inline constexpr int kPaletteSize = 32;

struct StaticBatch {
    GpuMesh gpu;
    /// The batch's material, or its palette's first (for the state they share); null: default
    /// white. Unused for shadow batches.
    std::shared_ptr<Material> material;
    /// Empty, or the materials by slot (null entries: default white).
    std::vector<std::shared_ptr<Material>> palette;
    int layer = 0;
    Bounds bounds;
    int triangles = 0;
    std::vector<FacingGroup> groups;  // in index order, covering every index
};

/// The parts of `batch` that may face `eye`.
IndexRanges FacingRanges(const StaticBatch& batch, Vec3 eye);

class StaticBatches {
public:
    StaticBatches() = default;
    StaticBatches(const StaticBatches&) = delete;
    StaticBatches& operator=(const StaticBatches&) = delete;
    ~StaticBatches();

    /// Rebuilds when `renderers` (the static ones) differ from the last build.
    void Update(const std::vector<MeshRenderer*>& renderers, uint64_t generation);
    const std::vector<StaticBatch>& draw_batches() const { return draw_; }
    const std::vector<StaticBatch>& shadow_batches() const { return shadow_; }
    void Clear();

private:
    struct Entry {
        const MeshRenderer* renderer;
        const void* mesh;
        uint64_t mesh_version;
        const void* material;
        int material_kind;  // whether it can join a palette, and with which others
        int layer;
        bool cast_shadows;
        bool operator==(const Entry&) const = default;
    };
    void Build(const std::vector<MeshRenderer*>& renderers);
    std::vector<Entry> signature_;
    uint64_t generation_ = 0;
    std::vector<StaticBatch> draw_, shadow_;
};

}  // namespace engine::gles
