#include "content/city_builder.h"

#include <map>
#include <memory>
#include <tuple>

#include "engine/collider.h"
#include "engine/material.h"
#include "engine/mesh_builders.h"
#include "engine/mesh_renderer.h"
#include "engine/world.h"

namespace content {
namespace {

using engine::Color;

const char* PieceName(CityPieceKind kind) {
    switch (kind) {
        case CityPieceKind::kGround: return "Ground";
        case CityPieceKind::kRoad: return "Road";
        case CityPieceKind::kKerb: return "Kerb";
        case CityPieceKind::kMarking: return "Marking";
        case CityPieceKind::kBuilding: return "Building";
        case CityPieceKind::kRamp: return "Ramp";
        case CityPieceKind::kLampPost: return "LampPost";
        case CityPieceKind::kLampHead: return "LampHead";
    }
    return "Piece";
}

// Surface tags the bike's wheels read: streets raise no dust, the rest does.
const char* SurfaceTag(CityPieceKind kind) {
    switch (kind) {
        case CityPieceKind::kRoad:
        case CityPieceKind::kMarking:
        case CityPieceKind::kRamp: return "street";
        case CityPieceKind::kGround: return "dirt";
        default: return "Untagged";
    }
}

}  // namespace

engine::GameObject& BuildCity(engine::World& world, const CityLayout& layout) {
    engine::GameObject& root = world.CreateObject("City");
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
        o.layer = kCityLayer;
        o.tag = SurfaceTag(p.kind);
        o.transform().local_position = p.center;
        o.transform().local_rotation = engine::Quat::Euler(p.pitch, p.yaw, 0);
        o.transform().local_scale = p.size;
        auto& r = o.AddComponent<engine::MeshRenderer>(unit_box, material_for(p));
        r.is_static = true;
        r.cast_shadows = p.kind == CityPieceKind::kBuilding || p.kind == CityPieceKind::kLampPost ||
                         p.kind == CityPieceKind::kRamp;
        // A unit box scaled by the object, like the mesh.
        if (p.solid) o.AddComponent<engine::BoxCollider>().friction = 0.9f;
    }
    return root;
}

}  // namespace content
