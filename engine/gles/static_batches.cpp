#include "engine/gles/static_batches.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/mesh_renderer.h"

namespace engine::gles {
namespace {

// A batch past this many vertices is split in space, so culling can still drop parts of a city.
constexpr size_t kMaxBatchVertices = 1u << 18;

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

struct Item {
    const MeshRenderer* renderer;
    Mat4 model;
    Bounds bounds;
};

void AppendItem(const Item& it, std::vector<GpuVertex>& verts, std::vector<uint32_t>& indices) {
    const Mesh& m = *it.renderer->mesh;
    uint32_t base = static_cast<uint32_t>(verts.size());
    Mat4 nm = NormalMatrix(it.model);
    Vec3 pivot = it.bounds.Center();
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Vec3 p = it.model.MultiplyPoint(m.positions[i]);
        Vec3 n = nm.MultiplyVector(i < m.normals.size() ? m.normals[i] : Vec3::Up()).Normalized();
        Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
        Color c = i < m.colors.size() ? m.colors[i] : Color::White();
        verts.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y},
                         {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}, {pivot.x, pivot.y, pivot.z}});
    }
    Vec3 cx = it.model.MultiplyVector(Vec3::Right()), cy = it.model.MultiplyVector(Vec3::Up()),
         cz = it.model.MultiplyVector(Vec3::Forward());
    bool mirrored = Dot(Cross(cx, cy), cz) < 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        if (a >= m.positions.size() || b >= m.positions.size() || c >= m.positions.size()) continue;
        if (mirrored) std::swap(b, c);
        indices.insert(indices.end(), {base + a, base + b, base + c});
    }
}

// Splits items into runs of at most kMaxBatchVertices, neighbours in space together.
std::vector<std::vector<Item>> SplitBySpace(std::vector<Item> items) {
    size_t total = 0;
    for (const Item& it : items) total += it.renderer->mesh->positions.size();
    if (total <= kMaxBatchVertices) return {std::move(items)};
    Bounds all;
    for (const Item& it : items) all.Encapsulate(it.bounds.Center());
    Vec3 size = all.max - all.min;
    int axis = size.x >= size.z ? 0 : 2;
    std::sort(items.begin(), items.end(), [axis](const Item& a, const Item& b) {
        return a.bounds.Center()[axis] < b.bounds.Center()[axis];
    });
    std::vector<Item> left(items.begin(), items.begin() + static_cast<long>(items.size() / 2));
    std::vector<Item> right(items.begin() + static_cast<long>(items.size() / 2), items.end());
    if (left.empty() || right.empty()) return {std::move(items)};
    auto out = SplitBySpace(std::move(left));
    for (auto& part : SplitBySpace(std::move(right))) out.push_back(std::move(part));
    return out;
}

StaticBatch MakeBatch(const std::vector<Item>& items, std::shared_ptr<Material> material, int layer) {
    StaticBatch b;
    b.material = std::move(material);
    b.layer = layer;
    std::vector<GpuVertex> verts;
    std::vector<uint32_t> indices;
    for (const Item& it : items) {
        AppendItem(it, verts, indices);
        b.bounds.Encapsulate(it.bounds);
    }
    b.triangles = static_cast<int>(indices.size() / 3);
    UploadMesh(b.gpu, verts, indices);
    return b;
}

void FreeBatch(StaticBatch& b) {
    if (b.gpu.vao) glDeleteVertexArrays(1, &b.gpu.vao);
    if (b.gpu.vbo) glDeleteBuffers(1, &b.gpu.vbo);
    if (b.gpu.ibo) glDeleteBuffers(1, &b.gpu.ibo);
    b.gpu = {};
}

}  // namespace

StaticBatches::~StaticBatches() { Clear(); }

void StaticBatches::Clear() {
    for (auto& b : draw_) FreeBatch(b);
    for (auto& b : shadow_) FreeBatch(b);
    draw_.clear();
    shadow_.clear();
    signature_.clear();
}

void StaticBatches::Update(const std::vector<MeshRenderer*>& renderers, uint64_t generation) {
    std::vector<Entry> sig;
    sig.reserve(renderers.size());
    for (const MeshRenderer* r : renderers)
        sig.push_back({r, r->mesh.get(), r->mesh ? r->mesh->version() : 0, r->material.get(),
                       r->game_object().layer, r->cast_shadows});
    if (generation == generation_ && sig == signature_) return;
    Clear();
    signature_ = std::move(sig);
    generation_ = generation;
    Build(renderers);
}

void StaticBatches::Build(const std::vector<MeshRenderer*>& renderers) {
    std::map<std::pair<const Material*, int>, std::vector<Item>> groups;
    std::map<const Material*, std::shared_ptr<Material>> materials;
    std::map<int, std::vector<Item>> casters;
    for (const MeshRenderer* r : renderers) {
        if (!r->mesh || r->mesh->indices.empty()) continue;
        Item it{r, r->transform().LocalToWorld(), {}};
        it.bounds = r->mesh->bounds().Transformed(it.model);
        int layer = r->game_object().layer;
        groups[{r->material.get(), layer}].push_back(it);
        materials[r->material.get()] = r->material;
        bool blended = r->material && r->material->blended();
        if (r->cast_shadows && !blended) casters[layer].push_back(it);
    }
    for (auto& [key, items] : groups)
        for (auto& part : SplitBySpace(std::move(items)))
            draw_.push_back(MakeBatch(part, materials[key.first], key.second));
    for (auto& [layer, items] : casters)
        for (auto& part : SplitBySpace(std::move(items))) shadow_.push_back(MakeBatch(part, nullptr, layer));
}

}  // namespace engine::gles
