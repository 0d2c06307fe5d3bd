/*
 * Grows, transforms and tests axis-aligned boxes, and edits triangle meshes on the CPU. The mesh
 * edits end in MarkDirty, which raises the version; bounds() compares that with the version it
 * last measured and rescans the positions only when they differ. Code that writes the arrays
 * directly must call MarkDirty too, or bounds() keeps answering with the old box. Append carries
 * normals through its transform with NormalMatrix.
 */
#include "engine/render/mesh.h"

#include <algorithm>

namespace engine {

void Bounds::Encapsulate(Vec3 p) {
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Bounds::Encapsulate(const Bounds& b) {
    if (b.empty)
        return;
    // Two opposite corners are enough, because both boxes are aligned to the axes.
    Encapsulate(b.min);
    Encapsulate(b.max);
}

Bounds Bounds::Transformed(const Mat4& m) const {
    Bounds out;
    if (empty)
        return out;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick min or max per axis: i = 5 (binary 101) gives max.x, min.y,
        // max.z.
        Vec3 corner{i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z};
        out.Encapsulate(m.MultiplyPoint(corner));
    }
    return out;
}

// Touching boxes count as intersecting; an empty box meets nothing.
bool Bounds::Intersects(const Bounds& b) const {
    if (empty || b.empty)
        return false;
    return min.x <= b.max.x && max.x >= b.min.x && min.y <= b.max.y && max.y >= b.min.y &&
           min.z <= b.max.z && max.z >= b.min.z;
}

float Bounds::DistanceTo(Vec3 p) const {
    if (empty)
        return INFINITY;
    // The gap on an axis is 0 between min and max: for a box from 0 to 2, a point at 5 gives 3 and
    // one at -1 gives 1.
    Vec3 d{std::max({min.x - p.x, 0.0f, p.x - max.x}), std::max({min.y - p.y, 0.0f, p.y - max.y}),
           std::max({min.z - p.z, 0.0f, p.z - max.z})};
    return d.Length();
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vec3::Zero());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size())
            continue;
        // Left unnormalised: its length is twice the triangle's area, so larger triangles pull
        // harder on shared vertices.
        Vec3 n = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) n = n.Normalized();
    MarkDirty();
}

const Bounds& Mesh::bounds() const {
    if (bounds_version_ != version_) {
        bounds_ = {};
        for (Vec3 p : positions) bounds_.Encapsulate(p);
        bounds_version_ = version_;
    }
    return bounds_;
}

void Mesh::Append(const Mesh& other, const Mat4& m) {
    // Taken before any vertex is added: with 4 vertices here, the other mesh's index 0 becomes 4.
    uint32_t base = static_cast<uint32_t>(positions.size());
    size_t n = other.positions.size();
    Mat4 nm = NormalMatrix(m);
    // Keep the optional arrays aligned with the positions.
    auto pad = [&](auto& v, auto fill) {
        if (v.size() < positions.size())
            v.resize(positions.size(), fill);
    };
    bool want_normals = !normals.empty() || !other.normals.empty();
    bool want_uvs = !uvs.empty() || !other.uvs.empty();
    bool want_colors = !colors.empty() || !other.colors.empty();
    if (want_normals)
        pad(normals, Vec3::Up());
    if (want_uvs)
        pad(uvs, Vec2{});
    if (want_colors)
        pad(colors, Color::White());
    for (size_t i = 0; i < n; ++i) {
        positions.push_back(m.MultiplyPoint(other.positions[i]));
        if (want_normals)
            normals.push_back(i < other.normals.size()
                                  ? nm.MultiplyVector(other.normals[i]).Normalized()
                                  : Vec3::Up());
        if (want_uvs)
            uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2{});
        if (want_colors)
            colors.push_back(i < other.colors.size() ? other.colors[i] : Color::White());
    }
    // A mirroring transform turns the winding inside out; flip it back.
    bool mirrored = m.Mirrors();
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        uint32_t a = other.indices[i] + base, b = other.indices[i + 1] + base,
                 c = other.indices[i + 2] + base;
        if (mirrored)
            std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    MarkDirty();
}

void Mesh::Clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
    MarkDirty();
}

Mat4 NormalMatrix(const Mat4& m) {
    Mat4 linear = m;
    // Elements 12 to 14 hold the translation, which must not affect a direction.
    linear.m[12] = linear.m[13] = linear.m[14] = 0;
    Mat4 inv = linear.Inverse();
    Mat4 out;
    // Swapping r and c transposes the inverse. Scaling x by 2 halves a normal's x, which keeps it
    // perpendicular to the stretched surface.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.at(r, c) = inv.at(c, r);
    return out;
}

}  // namespace engine
