#include "content/city_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "content/city_shadows.h"
#include "content/city_textures.h"
#include "engine/physics/collider.h"
#include "engine/platform/app_services.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/world.h"

namespace content {
namespace {

using engine::Color;

const char* PieceName(CityPieceKind kind) {
    switch (kind) {
        case CityPieceKind::kGround:
            return "Ground";
        case CityPieceKind::kRoad:
            return "Road";
        case CityPieceKind::kKerb:
            return "Kerb";
        case CityPieceKind::kMarking:
            return "Marking";
        case CityPieceKind::kBuilding:
            return "Building";
        case CityPieceKind::kRamp:
            return "Ramp";
        case CityPieceKind::kLampPost:
            return "LampPost";
        case CityPieceKind::kLampHead:
            return "LampHead";
        case CityPieceKind::kBarrier:
            return "Barrier";
        case CityPieceKind::kRoof:
            return "Roof";
    }
    return "Piece";
}

// Surface tags the bike's wheels read: streets raise no dust, the rest does.
const char* SurfaceTag(CityPieceKind kind) {
    switch (kind) {
        case CityPieceKind::kRoad:
        case CityPieceKind::kMarking:
        case CityPieceKind::kRamp:
            return "street";
        case CityPieceKind::kGround:
            return "dirt";
        default:
            return "Untagged";
    }
}

constexpr float kGroundTile = 50;

// Twelve triangles of a piece's box, in world space, wound outwards.
void AddBoxTriangles(const CityPiece& p, engine::TriangleMesh& out) {
    engine::Mat4 m = engine::Mat4::TRS(p.center, engine::Quat::Euler(p.pitch, p.yaw, 0), p.size);
    if (p.kind == CityPieceKind::kGround) {
        // Only the top, in tiles: the wheels roll on it everywhere.
        float x0 = p.center.x - p.size.x / 2, z0 = p.center.z - p.size.z / 2;
        float top = p.center.y + p.size.y / 2;
        int nx = static_cast<int>(std::ceil(p.size.x / kGroundTile)),
            nz = static_cast<int>(std::ceil(p.size.z / kGroundTile));
        for (int i = 0; i < nx; ++i)
            for (int k = 0; k < nz; ++k) {
                auto base = static_cast<uint32_t>(out.vertices.size());
                float ax = x0 + i * kGroundTile, az = z0 + k * kGroundTile;
                float bx = std::min(ax + kGroundTile, x0 + p.size.x),
                      bz = std::min(az + kGroundTile, z0 + p.size.z);
                out.vertices.insert(out.vertices.end(),
                                    {{ax, top, az}, {bx, top, az}, {ax, top, bz}, {bx, top, bz}});
                out.indices.insert(out.indices.end(),
                                   {base, base + 2, base + 1, base + 1, base + 2, base + 3});
            }
        return;
    }
    auto base = static_cast<uint32_t>(out.vertices.size());
    for (int c = 0; c < 8; ++c)
        out.vertices.push_back(
            m.MultiplyPoint({c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f}));
    static constexpr uint32_t kFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                               {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                               {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (auto& f : kFaces)
        out.indices.insert(out.indices.end(), {base + f[0], base + f[1], base + f[2]});
}

// The camera stays well above the ground, so nobody sees the underside of a level piece standing
// on it or on a pavement.
bool OnTheGround(const CityPiece& p) {
    return p.pitch == 0 && p.center.y - p.size.y / 2 < 0.2f;
}

// Leaves out the triangles of `m` that face down.
void DropUnderside(engine::Mesh& m) {
    std::vector<uint32_t> kept;
    kept.reserve(m.indices.size());
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t];
        if (m.normals[a].y > -0.5f)
            kept.insert(kept.end(), {a, m.indices[t + 1], m.indices[t + 2]});
    }
    m.indices = std::move(kept);
    m.MarkDirty();
}

// A box of `size` whose texture repeats every `tile` metres (u across a face, v up it, or over
// the ground on top), laid out in world space from `origin` so neighbouring pieces run on
// seamlessly. Sides start the texture at their foot; a `plain_top` samples only the corner texel.
std::shared_ptr<engine::Mesh> TexturedBox(engine::Vec3 size, engine::Vec3 origin, engine::Vec2 tile,
                                          bool plain_top, Color color) {
    auto m = engine::MakeBox(size);
    // The colour rides on the vertices, so every piece of a surface shares one material and
    // the district draws in few batches.
    m->colors.assign(m->positions.size(), color);
    for (size_t i = 0; i < m->positions.size(); ++i) {
        const engine::Vec3 p = m->positions[i] + origin, n = m->normals[i];
        const float from_foot = m->positions[i].y + size.y / 2;
        engine::Vec2& uv = m->uvs[i];
        if (std::fabs(n.y) > 0.5f)
            uv = plain_top ? engine::Vec2{0.01f, 0.01f} : engine::Vec2{p.x / tile.x, p.z / tile.x};
        else
            uv = {(std::fabs(n.z) > 0.5f ? p.x : p.z) / tile.x, -from_foot / tile.y};
    }
    m->MarkDirty();
    return m;
}

// A ramp's wedge: grip plate up the slope with hazard stripes on its edges, and the stripe
// colours running diagonally over the sides and the back, so it reads as a solid block.
std::shared_ptr<engine::Mesh> TexturedRamp(engine::Vec3 size) {
    auto m = engine::MakeRamp(size);
    for (size_t i = 0; i < m->positions.size(); ++i) {
        const engine::Vec3 p = m->positions[i], n = m->normals[i];
        engine::Vec2& uv = m->uvs[i];
        if (n.y > 0.3f)
            uv = {p.x / size.x + 0.5f, p.z / 2};
        else
            uv = {0.06f, (std::fabs(n.x) > 0.5f ? p.z : p.x) / 1.2f + p.y / 1.2f};
    }
    m->MarkDirty();
    return m;
}

// Appends a shadow patch as a fan of triangles facing up, lit along `normal`; `to_local` takes
// world space into the mesh's own. Texture coordinates follow the world, as the street's top's do.
void AppendPatch(engine::Mesh& mesh, const ShadowPatch& patch, const engine::Vec3& origin,
                 engine::Quat to_local, engine::Vec3 normal, float tile, Color tint) {
    const auto base = static_cast<uint32_t>(mesh.positions.size());
    const engine::Vec3 n = to_local * normal, up = to_local * engine::Vec3::Up();
    for (const engine::Vec3& v : patch.outline) {
        mesh.positions.push_back(to_local * (v - origin));
        mesh.normals.push_back(n);
        mesh.uvs.push_back({v.x / tile, v.z / tile});
        mesh.colors.push_back(tint);
    }
    for (uint32_t i = 1; i + 1 < patch.outline.size(); ++i) {
        uint32_t a = base, b = base + i, c = base + i + 1;
        const engine::Vec3 pa = mesh.positions[a];
        if (engine::Dot(engine::Cross(mesh.positions[b] - pa, mesh.positions[c] - pa), up) < 0)
            std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
}

// `box` with the shadows that fall on it laid over its top, drawn before the box itself: the
// depth test then spares the street's pixels under them.
std::shared_ptr<engine::Mesh> WithShade(const std::shared_ptr<engine::Mesh>& box,
                                        const std::vector<const ShadowPatch*>& shade,
                                        const CityPiece& piece, engine::Vec3 normal, float tile,
                                        Color tint) {
    if (shade.empty())
        return box;
    auto m = std::make_shared<engine::Mesh>();
    const engine::Quat to_local = engine::Quat::Euler(piece.pitch, piece.yaw, 0).Inverse();
    for (const ShadowPatch* patch : shade)
        AppendPatch(*m, *patch, piece.center, to_local, normal, tile, tint);
    const auto base = static_cast<uint32_t>(m->positions.size());
    m->positions.insert(m->positions.end(), box->positions.begin(), box->positions.end());
    m->normals.insert(m->normals.end(), box->normals.begin(), box->normals.end());
    m->uvs.insert(m->uvs.end(), box->uvs.begin(), box->uvs.end());
    m->colors.insert(m->colors.end(), box->colors.begin(), box->colors.end());
    for (uint32_t i : box->indices) m->indices.push_back(base + i);
    m->MarkDirty();
    return m;
}

constexpr float kLampPoolRadius = 6;

// Tall blocks well beyond the buildings that close the district, along its four sides and the
// avenue: never reached, seen through the fog as the rest of the city.
void AddSkyline(engine::World& world, engine::GameObject& root, const CityLayout& layout,
                const std::shared_ptr<engine::Material>& facade) {
    uint32_t n = 0;
    auto hash = [&n]() {
        uint32_t h = ++n * 2654435761u;
        h ^= h >> 15;
        h *= 2246822519u;
        return ((h ^ (h >> 13)) & 0xFFFF) / 65535.0f;
    };
    auto tower = [&](float x, float z) {
        const float w = 18 + 20 * hash(), d = 18 + 20 * hash(), h = 30 + 70 * hash();
        for (const GroundBox& clear : layout.skyline_clear)
            if (x + w / 2 > clear.min.x && x - w / 2 < clear.max.x && z + d / 2 > clear.min.z &&
                z - d / 2 < clear.max.z)
                return;
        engine::GameObject& o = world.CreateObject("Skyline", &root);
        o.layer = kCityLayer;
        o.transform().SetLocalPosition({x, h / 2, z});
        auto box =
            TexturedBox({w, h, d}, {x, h / 2, z}, {kFacadeTile, kFacadeFloors * kStoreyHeight},
                        true, Color{0.62f, 0.66f, 0.74f, 1} * (0.85f + 0.3f * hash()));
        DropUnderside(*box);
        auto& r = o.AddComponent<engine::MeshRenderer>(box, facade);
        r.is_static = true;
        r.cast_shadows = false;
    };
    const engine::Vec3 lo = layout.center - layout.half_extents,
                       hi = layout.center + layout.half_extents;
    for (float out : {75.0f, 130.0f}) {
        for (float x = lo.x - out; x <= hi.x + out; x += 40) {
            tower(x + 10 * hash(), lo.z - out);
            if (std::fabs(x - layout.spawn_point.x) > out)
                tower(x + 10 * hash(), hi.z + out);
        }
        for (float z = lo.z - out + 40; z < hi.z + out; z += 40) {
            tower(lo.x - out, z + 10 * hash());
            tower(hi.x + out, z + 10 * hash());
        }
    }
    // Along the avenue, which runs on from the middle street beyond the district's far side.
    if (!layout.avenue)
        return;
    const float ax = layout.spawn_point.x;
    for (float z = hi.z + 60; z < hi.z + 1250; z += 50)
        for (float side : {-1.0f, 1.0f}) tower(ax + side * (90 + 30 * hash()), z);
}

// Seen at night the façades are their own light: dark walls, lit windows.
// Painted from the day's façade when first drawn, like the day's own textures.
std::shared_ptr<engine::Texture> NightFacade(std::shared_ptr<const engine::Texture> day) {
    const int width = day->width(), height = day->height();
    auto t = std::make_shared<engine::Texture>(width, height, [day = std::move(day)] {
        std::vector<uint8_t> px = day->pixels();
        for (size_t i = 0; i < px.size(); i += 4) {
            // Warm, bright texels are lit rooms; everything else falls into the dark.
            const bool lit = px[i] > 230 && px[i + 2] < 180;
            for (int c = 0; c < 3; ++c)
                px[i + c] = static_cast<uint8_t>(lit ? px[i + c] : px[i + c] / 10);
        }
        return px;
    });
    t->repeat = true;
    return t;
}

// Where the streets' shadows are kept between runs; empty when the app keeps no cache.
std::string ShadowCache(const engine::World& world) {
    const auto* app = world.Get<engine::AppServices>();
    return app && !app->cache_path().empty() ? app->cache_path() + "/shadows" : std::string();
}

// Gives each piece its look: shared materials, textured meshes, the streets' shadows.
class CityPainter {
public:
    CityPainter(engine::World& world, engine::GameObject& root, const CityLayout& layout,
                TimeOfDay time)
        : world_(world),
          root_(root),
          layout_(layout),
          night_(time == TimeOfDay::kNight),
          lamps_on_(time != TimeOfDay::kDay),
          textures_(CityTextures::Create()),
          unit_box_(engine::MakeBox()),
          standing_box_(engine::MakeBox()),
          pool_mesh_(engine::MakePlane(2 * kLampPoolRadius, 2 * kLampPoolRadius)),
          shadow_normal_(ShadowNormal(SunDirection(time))),
          patches_(CachedCityShadows(layout, SunDirection(time), ShadowCache(world))),
          shade_(layout.pieces.size()) {
        facade =
            Material(1, Color::White(), night_ ? NightFacade(textures_.facade) : textures_.facade);
        facade->lit = !night_;
        lamp_head_ = std::make_shared<engine::Material>(Color{1.0f, 0.92f, 0.7f, 1});
        lamp_head_->emission =
            lamps_on_ ? Color{1.0f, 0.9f, 0.65f, 1} : Color{0.5f, 0.48f, 0.42f, 1};
        lamp_head_->lit = false;
        pool_ =
            std::make_shared<engine::Material>(Color{1.0f, 0.82f, 0.55f, night_ ? 0.75f : 0.45f});
        pool_->texture = textures_.light_pool;
        pool_->blend = engine::BlendMode::kAdditive;
        pool_->lit = false;
        for (const ShadowPatch& patch : patches_) shade_[patch.receiver].push_back(&patch);
        DropUnderside(*standing_box_);
    }

    std::shared_ptr<engine::Material> facade;

    // One material per colour and surface, so the whole district batches into a few draw calls.
    std::shared_ptr<engine::Material> Material(int surface, Color c,
                                               const std::shared_ptr<engine::Texture>& texture) {
        auto& m = materials_[std::make_tuple(surface, c.r, c.g, c.b)];
        if (!m) {
            m = std::make_shared<engine::Material>(c);
            m->texture = texture;
        }
        return m;
    }

    std::shared_ptr<engine::Material> RampMaterial(Color c) {
        return Material(2, c, textures_.ramp);
    }

    // The renderer of piece `index` (not a ramp) on its object `o`.
    engine::MeshRenderer& Paint(engine::GameObject& o, size_t index) {
        const CityPiece& p = layout_.pieces[index];
        switch (p.kind) {
            case CityPieceKind::kRoad:
                return o.AddComponent<engine::MeshRenderer>(
                    Street(p, index, kAsphaltTile, p.color * 1.5f),
                    Material(3, Color::White(), textures_.asphalt));
            case CityPieceKind::kKerb:
                return o.AddComponent<engine::MeshRenderer>(
                    Street(p, index, kPavingTile, p.color * 1.15f),
                    Material(4, Color::White(), textures_.paving));
            case CityPieceKind::kBuilding:
                return Building(o, p);
            case CityPieceKind::kLampHead:
                o.transform().SetLocalScale(p.size);
                return o.AddComponent<engine::MeshRenderer>(unit_box_, lamp_head_);
            case CityPieceKind::kGround:
                return o.AddComponent<engine::MeshRenderer>(GrassRing(p),
                                                            Material(0, p.color, nullptr));
            default:
                o.transform().SetLocalScale(p.size);
                break;
        }
        return o.AddComponent<engine::MeshRenderer>(OnTheGround(p) ? standing_box_ : unit_box_,
                                                    Material(0, p.color, nullptr));
    }

    // After dark: the head's pool of light on the road below, and a light the bikes ride
    // through.
    void AddLampLight(const CityPiece& head) {
        if (!lamps_on_)
            return;
        engine::GameObject& light = world_.CreateObject("LampLight", &root_);
        light.layer = kRoadLayer;
        light.transform().SetLocalPosition({head.center.x, 0.045f, head.center.z});
        auto& lr = light.AddComponent<engine::MeshRenderer>(pool_mesh_, pool_);
        lr.is_static = true;
        lr.cast_shadows = false;
        engine::GameObject& bulb = world_.CreateObject("LampBulb", &light);
        bulb.transform().SetLocalPosition({0, head.center.y - 0.6f, 0});
        auto& l = bulb.AddComponent<engine::Light>();
        l.type = engine::LightType::kPoint;
        l.range = 14;
        l.intensity = night_ ? 1.4f : 0.8f;
        l.color = {1, 0.85f, 0.6f, 1};
    }

    // Markings share one box mesh, so their shadows are objects of their own.
    void AddLooseShade() {
        std::map<std::shared_ptr<engine::Material>, std::shared_ptr<engine::Mesh>> meshes;
        for (const ShadowPatch& patch : patches_) {
            const CityPiece& under = layout_.pieces[patch.receiver];
            if (under.kind == CityPieceKind::kRoad || under.kind == CityPieceKind::kKerb)
                continue;
            auto& mesh = meshes[Material(0, under.color, nullptr)];
            if (!mesh)
                mesh = std::make_shared<engine::Mesh>();
            AppendPatch(*mesh, patch, {}, engine::Quat::Identity(), shadow_normal_, 1,
                        Color::White());
        }
        for (auto& [m, mesh] : meshes) {
            mesh->MarkDirty();
            engine::GameObject& o = world_.CreateObject("Shadows", &root_);
            o.layer = kRoadLayer;
            auto& r = o.AddComponent<engine::MeshRenderer>(mesh, m);
            r.is_static = true;
            r.cast_shadows = false;
        }
    }

private:
    // The grass, drawn far wider than it collides so the skyline stands on land, and not under
    // the district, whose streets and blocks cover it: each pixel there would be drawn twice.
    std::shared_ptr<engine::Mesh> GrassRing(const CityPiece& ground) const {
        const engine::Vec3 half = (ground.size + engine::Vec3{1200, 0, 1200}) / 2;
        const float lo_x = -half.x, hi_x = half.x, lo_z = -half.z, hi_z = half.z;
        const engine::Vec3 d_lo = layout_.center - layout_.half_extents - ground.center,
                           d_hi = layout_.center + layout_.half_extents - ground.center;
        const float in_lo_x = std::clamp(d_lo.x, lo_x, hi_x),
                    in_hi_x = std::clamp(d_hi.x, in_lo_x, hi_x),
                    in_lo_z = std::clamp(d_lo.z, lo_z, hi_z),
                    in_hi_z = std::clamp(d_hi.z, in_lo_z, hi_z);
        auto m = std::make_shared<engine::Mesh>();
        auto slab = [&](float x0, float x1, float z0, float z1) {
            if (x1 - x0 < 1e-3f || z1 - z0 < 1e-3f)
                return;
            m->Append(*engine::MakeBox({x1 - x0, ground.size.y, z1 - z0}),
                      engine::Mat4::TRS({(x0 + x1) / 2, 0, (z0 + z1) / 2}, engine::Quat::Identity(),
                                        engine::Vec3::One()));
        };
        slab(lo_x, hi_x, lo_z, in_lo_z);
        slab(lo_x, hi_x, in_hi_z, hi_z);
        slab(lo_x, in_lo_x, in_lo_z, in_hi_z);
        slab(in_hi_x, hi_x, in_lo_z, in_hi_z);
        m->MarkDirty();
        return m;
    }

    // A street's box with the shadows that fall on it.
    std::shared_ptr<engine::Mesh> Street(const CityPiece& p, size_t index, float tile, Color tint) {
        auto box = TexturedBox(p.size, p.center, {tile, tile}, false, tint);
        if (OnTheGround(p))
            DropUnderside(*box);
        return WithShade(box, shade_[index], p, shadow_normal_, tile, tint);
    }

    // Shops on the ground floor: a shallow shell round the foot of the building, and the façade
    // only above it, so no wall is drawn where the shops hide it.
    engine::MeshRenderer& Building(engine::GameObject& o, const CityPiece& p) {
        const bool shops = p.size.y > 2 * kShopfrontHeight;
        const float shop_h = shops ? kShopfrontHeight : 0;
        auto walls = TexturedBox({p.size.x, p.size.y - shop_h, p.size.z},
                                 p.center + engine::Vec3{0, shop_h / 2, 0},
                                 {kFacadeTile, kFacadeFloors * kStoreyHeight}, true, p.color);
        for (engine::Vec3& v : walls->positions) v.y += shop_h / 2;
        // With shops, the walls stand on the shops' roof.
        if (shops || OnTheGround(p))
            DropUnderside(*walls);
        walls->MarkDirty();
        auto& r = o.AddComponent<engine::MeshRenderer>(walls, facade);
        if (!shops)
            return r;
        const float foot = p.center.y - p.size.y / 2;
        engine::GameObject& shop = world_.CreateObject("Shopfront", &o);
        const engine::Vec3 size{p.size.x + 0.16f, kShopfrontHeight, p.size.z + 0.16f};
        const engine::Vec3 at{p.center.x, foot + kShopfrontHeight / 2, p.center.z};
        shop.layer = kCityLayer;
        shop.transform().SetPosition(at);
        auto shell = TexturedBox(size, at, {kShopfrontTile, kShopfrontHeight}, true,
                                 night_ ? Color{0.8f, 0.75f, 0.7f, 1} : Color::White());
        if (OnTheGround(p))
            DropUnderside(*shell);
        auto& s = shop.AddComponent<engine::MeshRenderer>(
            shell, Material(5, Color::White(), textures_.shopfront));
        s.is_static = true;
        return r;
    }

    engine::World& world_;
    engine::GameObject& root_;
    const CityLayout& layout_;
    const bool night_, lamps_on_;
    const CityTextures textures_;
    std::shared_ptr<engine::Mesh> unit_box_, standing_box_, pool_mesh_;
    std::shared_ptr<engine::Material> lamp_head_, pool_;
    const engine::Vec3 shadow_normal_;
    const std::vector<ShadowPatch> patches_;
    std::vector<std::vector<const ShadowPatch*>> shade_;
    std::map<std::tuple<int, float, float, float>, std::shared_ptr<engine::Material>> materials_;
};

}  // namespace

engine::GameObject& BuildCity(engine::World& world, const CityLayout& layout, TimeOfDay time,
                              std::string_view name) {
    engine::GameObject& root = world.CreateObject(std::string(name));
    // Ground the wheels ride on, and the obstacles a rider can crash into, on their own layers.
    engine::TriangleMesh ground_mesh, obstacle_mesh;
    CityPainter painter(world, root, layout, time);
    for (size_t i = 0; i < layout.pieces.size(); ++i) {
        const CityPiece& p = layout.pieces[i];
        engine::GameObject& o = world.CreateObject(PieceName(p.kind), &root);
        o.layer = p.kind == CityPieceKind::kBuilding || p.kind == CityPieceKind::kLampPost ||
                          p.kind == CityPieceKind::kLampHead || p.kind == CityPieceKind::kBarrier
                      ? kCityLayer
                      : kRoadLayer;
        o.tag = SurfaceTag(p.kind);
        o.transform().SetLocalPosition(p.center);
        o.transform().SetLocalRotation(engine::Quat::Euler(p.pitch, p.yaw, 0));
        if (p.kind == CityPieceKind::kRamp) {
            auto& r = o.AddComponent<engine::MeshRenderer>(TexturedRamp(p.size),
                                                           painter.RampMaterial(p.color));
            r.is_static = true;
            // Only the slope collides: it meets the road flush, and a bike that sinks into it a
            // little on landing or take-off is never caught on the faces behind it.
            float hx = p.size.x / 2, hz = p.size.z / 2;
            o.AddComponent<engine::MeshCollider>().SetMesh(
                {{-hx, 0, -hz}, {hx, 0, -hz}, {-hx, p.size.y, hz}, {hx, p.size.y, hz}},
                {0, 2, 1, 1, 2, 3});
            continue;
        }
        engine::MeshRenderer& r = painter.Paint(o, i);
        r.is_static = true;
        r.cast_shadows = p.kind == CityPieceKind::kBuilding || p.kind == CityPieceKind::kLampPost ||
                         p.kind == CityPieceKind::kBarrier;
        if (p.kind == CityPieceKind::kLampHead)
            painter.AddLampLight(p);
        if (p.solid)
            AddBoxTriangles(p, o.layer == kCityLayer ? obstacle_mesh : ground_mesh);
    }
    if (layout.skyline)
        AddSkyline(world, root, layout, painter.facade);
    painter.AddLooseShade();
    // Everything solid but the ramps is one static triangle mesh: ray casts against big thin boxes
    // are unreliable, and one tree of triangles is quicker to query than a thousand boxes.
    auto add_mesh = [&](const char* name, int layer, const char* tag, engine::TriangleMesh& mesh) {
        engine::GameObject& solid = world.CreateObject(name, &root);
        solid.layer = layer;
        solid.tag = tag;
        auto& collider = solid.AddComponent<engine::MeshCollider>();
        collider.friction = 0.9f;
        collider.SetMesh(std::move(mesh.vertices), std::move(mesh.indices));
    };
    add_mesh("CityGround", kRoadLayer, "street", ground_mesh);
    add_mesh("CityObstacles", kCityLayer, "Untagged", obstacle_mesh);
    return root;
}

}  // namespace content
