#pragma once
// CPU-side triangle meshes. The rendering backend uploads them when `version` changes; share one
// mesh between many renderers (std::shared_ptr) so batching can group them.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/handle.h"

namespace engine {

/// Axis-aligned box; `empty` until a point is added.
struct Bounds {
    Vec3 min, max;
    bool empty = true;

    Vec3 Center() const { return (min + max) * 0.5f; }
    /// Half the size on each axis.
    Vec3 Extents() const { return (max - min) * 0.5f; }
    void Encapsulate(Vec3 p);
    void Encapsulate(const Bounds& b);
    /// The box around this one after transforming it by `m`.
    Bounds Transformed(const Mat4& m) const;
    bool Intersects(const Bounds& b) const;
    /// Distance from `p` to the box; 0 inside.
    float DistanceTo(Vec3 p) const;
};

class Mesh : public Object {
public:
    /// Vertex attributes; normals, uvs and colours are either empty or one per position.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    /// Texture coordinates; (0, 0) is the top-left pixel of a texture.
    std::vector<Vec2> uvs;
    std::vector<Color> colors;
    /// Triangle list; each triangle's Cross(b − a, c − a) points out of the front face.
    std::vector<uint32_t> indices;

    int vertex_count() const { return static_cast<int>(positions.size()); }
    int triangle_count() const { return static_cast<int>(indices.size() / 3); }
    /// Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    /// Bounds of the positions, cached until the next MarkDirty.
    const Bounds& bounds() const;
    /// Call after editing the arrays so the backend uploads them again.
    void MarkDirty() { ++version_; }
    uint64_t version() const { return version_; }
    /// Appends `other` transformed by `m` (normals by its rotation part).
    void Append(const Mesh& other, const Mat4& m = Mat4::Identity());
    void Clear();

    /// Backend's handle; managed by the rendering backend only.
    uint32_t backend_id = 0;

private:
    uint64_t version_ = 1;
    mutable uint64_t bounds_version_ = 0;
    mutable Bounds bounds_;
};

/// Normal matrix part of `m`: inverse transpose of its upper 3×3, as a 4×4 without translation.
Mat4 NormalMatrix(const Mat4& m);

}  // namespace engine
