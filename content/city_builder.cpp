#include "content/city_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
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

}  // namespace

engine::GameObject& BuildCity(engine::World& world, const CityLayout& layout) {
    engine::GameObject& root = world.CreateObject("City");
    // Ground the wheels ride on, and the obstacles a rider can crash into, on their own layers.
    engine::TriangleMesh ground_mesh, obstacle_mesh;
    auto unit_box = engine::MakeBox();
    // One material per colour, so the whole district batches into a few draw calls.
    std::map<std::tuple<float, float, float, float>, std::shared_ptr<engine::Material>> materials;
    auto material_for = [&](const CityPiece& p) {
        auto key = std::make_tuple(p.color.r, p.color.g, p.color.b, p.color.a);
        auto& m = materials[key];
        if (!m) {
            m = std::make_shared<engine::Material>(p.color);
            if (p.kind == CityPieceKind::kLampHead) {
                m->emission = p.color * 0.8f;
                m->lit = false;
            }
        }
        return m;
    };
    for (const CityPiece& p : layout.pieces) {
        engine::GameObject& o = world.CreateObject(PieceName(p.kind), &root);
        o.layer = p.kind == CityPieceKind::kBuilding || p.kind == CityPieceKind::kLampPost ||
                          p.kind == CityPieceKind::kLampHead || p.kind == CityPieceKind::kBarrier
                      ? kCityLayer
                      : kRoadLayer;
        o.tag = SurfaceTag(p.kind);
        o.transform().local_position = p.center;
        o.transform().local_rotation = engine::Quat::Euler(p.pitch, p.yaw, 0);
        if (p.kind == CityPieceKind::kRamp) {
            auto& r =
                o.AddComponent<engine::MeshRenderer>(engine::MakeRamp(p.size), material_for(p));
            r.is_static = true;
            // Only the slope collides: it meets the road flush, and a bike that sinks into it a
            // little on landing or take-off is never caught on the faces behind it.
            float hx = p.size.x / 2, hz = p.size.z / 2;
            o.AddComponent<engine::MeshCollider>().SetMesh(
                {{-hx, 0, -hz}, {hx, 0, -hz}, {-hx, p.size.y, hz}, {hx, p.size.y, hz}},
                {0, 2, 1, 1, 2, 3});
            continue;
        }
        o.transform().local_scale = p.size;
        auto& r = o.AddComponent<engine::MeshRenderer>(unit_box, material_for(p));
        r.is_static = true;
        r.cast_shadows = p.kind == CityPieceKind::kBuilding || p.kind == CityPieceKind::kLampPost ||
                         p.kind == CityPieceKind::kRamp || p.kind == CityPieceKind::kBarrier;
        if (p.solid)
            AddBoxTriangles(p, o.layer == kCityLayer ? obstacle_mesh : ground_mesh);
    }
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
