#include "engine/gles/static_batches.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"

namespace engine::gles {
namespace {

// A batch past this many vertices is split in space, so culling can still drop parts of a city.
constexpr size_t kMaxBatchVertices = 1u << 18;

// Blocks of the city per batch: small enough that the view culls most of a long street and
// that faces turned away can be skipped, big enough to keep draw calls few.
constexpr float kDrawExtent = 96.0f;
constexpr float kShadowExtent = 40.0f;
// Fewer vertices than this are not worth a draw call of their own, however far they spread.
constexpr size_t kMinSplitVertices = 4096;

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

struct Item {
    const MeshRenderer* renderer;
    Mat4 model;
    Bounds bounds;
    float slot = 0;
};

// Materials with the same kind can share a palette batch; -1: never shared.
int MaterialKind(const Material* m) {
    if (!m)
        return 1 | 4;  // the renderer's default: lit, one-sided, shadowed
    if (m->texture || m->blended())
        return -1;
    return (m->lit ? 1 : 0) | (m->double_sided ? 2 : 0) | (m->receive_shadows ? 4 : 0);
}

// A triangle's group: the axis its face normal lies along, or kFacingAxisCount.
int FacingAxis(Vec3 a, Vec3 b, Vec3 c, float* slack) {
    Vec3 n = Cross(b - a, c - a);  // the front side, as the renderer's winding has it
    float len = n.Length();
    if (len < 1e-12f)
        return kFacingAxisCount;
    n = n / len;
    for (int k = 0; k < kFacingAxisCount; ++k) {
        float d = Dot(n, kFacingAxes[k]);
        if (d > 0.9999f) {
            *slack = std::sqrt(std::max(0.0f, 1 - d * d));
            return k;
        }
    }
    return kFacingAxisCount;
}

struct Groups {
    std::vector<uint32_t> indices[kFacingAxisCount + 1];
    FacingGroup info[kFacingAxisCount + 1];
    Groups() {
        for (int k = 0; k <= kFacingAxisCount; ++k) {
            info[k].axis = k < kFacingAxisCount ? k : -1;
            info[k].nearest = std::numeric_limits<float>::max();
        }
    }
};

void AppendItem(const Item& it, std::vector<GpuVertex>& verts, Groups& groups) {
    const Mesh& m = *it.renderer->mesh;
    uint32_t base = static_cast<uint32_t>(verts.size());
    Mat4 nm = NormalMatrix(it.model);
    Vec3 pivot = it.bounds.Center();
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Vec3 p = it.model.MultiplyPoint(m.positions[i]);
        Vec3 n = nm.MultiplyVector(i < m.normals.size() ? m.normals[i] : Vec3::Up()).Normalized();
        Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
        Color c = i < m.colors.size() ? m.colors[i] : Color::White();
        verts.push_back({{p.x, p.y, p.z},
                         {n.x, n.y, n.z},
                         {uv.x, uv.y},
                         {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)},
                         {pivot.x, pivot.y, pivot.z, it.slot}});
    }
    bool mirrored = it.model.Mirrors();
    auto world = [&](uint32_t v) {
        const float* p = verts[base + v].position;
        return Vec3{p[0], p[1], p[2]};
    };
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        if (a >= m.positions.size() || b >= m.positions.size() || c >= m.positions.size())
            continue;
        if (mirrored)
            std::swap(b, c);
        Vec3 pa = world(a), pb = world(b), pc = world(c);
        float slack = 0;
        int k = FacingAxis(pa, pb, pc, &slack);
        groups.indices[k].insert(groups.indices[k].end(), {base + a, base + b, base + c});
        FacingGroup& g = groups.info[k];
        for (Vec3 p : {pa, pb, pc}) {
            g.bounds.Encapsulate(p);
            if (k < kFacingAxisCount)
                g.nearest = std::min(g.nearest, Dot(p, kFacingAxes[k]));
        }
        g.slack = std::max(g.slack, slack);
    }
}

// Splits items into runs of at most kMaxBatchVertices and, unless they are few, at most
// `max_extent` metres across, neighbours in space together.
std::vector<std::vector<Item>> SplitBySpace(std::vector<Item> items, float max_extent) {
    size_t total = 0;
    for (const Item& it : items) total += it.renderer->mesh->positions.size();
    Bounds all;
    for (const Item& it : items) all.Encapsulate(it.bounds.Center());
    Vec3 size = all.max - all.min;
    bool compact = std::max(size.x, size.z) <= max_extent || total <= kMinSplitVertices;
    if (total <= kMaxBatchVertices && compact)
        return {std::move(items)};
    int axis = size.x >= size.z ? 0 : 2;
    std::sort(items.begin(), items.end(), [axis](const Item& a, const Item& b) {
        return a.bounds.Center()[axis] < b.bounds.Center()[axis];
    });
    std::vector<Item> left(items.begin(), items.begin() + static_cast<long>(items.size() / 2));
    std::vector<Item> right(items.begin() + static_cast<long>(items.size() / 2), items.end());
    if (left.empty() || right.empty())
        return {std::move(items)};
    auto out = SplitBySpace(std::move(left), max_extent);
    for (auto& part : SplitBySpace(std::move(right), max_extent)) out.push_back(std::move(part));
    return out;
}

StaticBatch MakeBatch(const std::vector<Item>& items, std::shared_ptr<Material> material, int layer,
                      std::vector<std::shared_ptr<Material>> palette = {}) {
    StaticBatch b;
    b.material = std::move(material);
    b.palette = std::move(palette);
    b.layer = layer;
    std::vector<GpuVertex> verts;
    Groups groups;
    for (const Item& it : items) {
        AppendItem(it, verts, groups);
        b.bounds.Encapsulate(it.bounds);
    }
    const int order[] = {0, 1, 2, kFacingAxisCount, 3, 4, 5};
    std::vector<uint32_t> indices;
    for (int k : order) {
        if (groups.indices[k].empty())
            continue;
        FacingGroup g = groups.info[k];
        g.first = static_cast<GLsizei>(indices.size());
        g.count = static_cast<GLsizei>(groups.indices[k].size());
        indices.insert(indices.end(), groups.indices[k].begin(), groups.indices[k].end());
        b.groups.push_back(g);
    }
    b.triangles = static_cast<int>(indices.size() / 3);
    UploadMesh(b.gpu, verts, indices);
    return b;
}

void FreeBatch(StaticBatch& b) {
    if (b.gpu.vao)
        glDeleteVertexArrays(1, &b.gpu.vao);
    if (b.gpu.vbo)
        glDeleteBuffers(1, &b.gpu.vbo);
    if (b.gpu.ibo)
        glDeleteBuffers(1, &b.gpu.ibo);
    b.gpu = {};
}

}  // namespace

// -X, -Z, +Y, (mixed), +Z, +X, -Y: a camera above a block sees +Y, one of each X and Z pair,
// and the mixed group, which this order mostly keeps in one or two runs.
const Vec3 kFacingAxes[kFacingAxisCount] = {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0},
                                            {0, 0, 1},  {1, 0, 0},  {0, -1, 0}};

IndexRanges FacingRanges(const StaticBatch& batch, Vec3 eye) {
    IndexRanges out;
    for (const FacingGroup& g : batch.groups) {
        if (g.axis >= 0) {
            // Every face lies behind the eye when the eye is behind the nearest one, with room
            // for normals a little off the axis.
            Vec3 half = g.bounds.Extents();
            float reach = Distance(eye, g.bounds.Center()) + half.Length();
            if (Dot(eye, kFacingAxes[g.axis]) + g.slack * reach + 1e-3f <= g.nearest)
                continue;
        }
        if (out.size > 0) {
            IndexRanges::Range& last = out.ranges[out.size - 1];
            if (last.first + last.count == g.first) {
                last.count += g.count;
                continue;
            }
        }
        out.ranges[out.size++] = {g.first, g.count};
    }
    return out;
}

// Palette batches of at most kPaletteSize materials from items of one kind.
void MakePaletteBatches(std::vector<Item> items, int layer, std::vector<StaticBatch>& out) {
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.renderer->material < b.renderer->material;
    });
    std::vector<Item> chunk;
    std::vector<std::shared_ptr<Material>> palette;
    auto flush = [&] {
        if (chunk.empty())
            return;
        std::shared_ptr<Material> state = palette.front();
        if (palette.size() == 1)
            palette.clear();
        out.push_back(MakeBatch(chunk, std::move(state), layer, std::move(palette)));
        chunk.clear();
        palette.clear();
    };
    for (Item& it : items) {
        if (palette.empty() || palette.back() != it.renderer->material) {
            if (palette.size() == kPaletteSize)
                flush();
            palette.push_back(it.renderer->material);
        }
        it.slot = static_cast<float>(palette.size() - 1);
        chunk.push_back(it);
    }
    flush();
}

StaticBatches::~StaticBatches() {
    Clear();
}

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
                       MaterialKind(r->material.get()), r->game_object().layer, r->cast_shadows});
    if (generation == generation_ && sig == signature_)
        return;
    Clear();
    signature_ = std::move(sig);
    generation_ = generation;
    Build(renderers);
}

void StaticBatches::Build(const std::vector<MeshRenderer*>& renderers) {
    // Keyed by layer, then by material kind (palettes) or by the material itself.
    std::map<std::tuple<int, int, const Material*>, std::vector<Item>> groups;
    std::map<int, std::vector<Item>> casters;
    for (const MeshRenderer* r : renderers) {
        if (!r->mesh || r->mesh->indices.empty())
            continue;
        Item it{r, r->transform().LocalToWorld(), {}};
        it.bounds = r->mesh->bounds().Transformed(it.model);
        int layer = r->game_object().layer;
        int kind = MaterialKind(r->material.get());
        groups[{layer, kind, kind < 0 ? r->material.get() : nullptr}].push_back(it);
        bool blended = r->material && r->material->blended();
        if (r->cast_shadows && !blended)
            casters[layer].push_back(it);
    }
    for (auto& [key, items] : groups) {
        int layer = std::get<0>(key), kind = std::get<1>(key);
        for (auto& part : SplitBySpace(std::move(items), kDrawExtent)) {
            if (kind >= 0)
                MakePaletteBatches(std::move(part), layer, draw_);
            else
                draw_.push_back(MakeBatch(part, part.front().renderer->material, layer));
        }
    }
    for (auto& [layer, items] : casters)
        for (auto& part : SplitBySpace(std::move(items), kShadowExtent))
            shadow_.push_back(MakeBatch(part, nullptr, layer));
}

}  // namespace engine::gles
