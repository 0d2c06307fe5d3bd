#pragma once
// Static renderers merged into big world-space buffers: one per material and layer for drawing,
// one per layer for the shadow pass. Rebuilt when the set of static renderers changes.

#include <memory>
#include <vector>

#include "engine/gles/gpu_cache.h"
#include "engine/mesh.h"

namespace engine {
class Material;
class MeshRenderer;
}

namespace engine::gles {

struct StaticBatch {
    GpuMesh gpu;
    std::shared_ptr<Material> material;  // null: default white; unused for shadow batches
    int layer = 0;
    Bounds bounds;
    int triangles = 0;
};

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
