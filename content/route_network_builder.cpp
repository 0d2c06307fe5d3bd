#include "content/route_network_builder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ai/zel_mesh.h"
#include "content/city_builder.h"
#include "engine/physics/collider.h"
#include "engine/platform/app_services.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace content {
namespace {

using engine::Vec3;

// Height of the walls that keep the way points' sight on the streets, metres.
constexpr float kSightWallHeight = 4;

struct Street {
    Vec3 from, to;
    float yaw;
    float width;
};

// The middle line of a road piece along its long side.
Street StreetOf(const CityPiece& p) {
    const bool along_x = p.size.x > p.size.z;
    const float half = (along_x ? p.size.x : p.size.z) / 2;
    const float yaw = p.yaw + (along_x ? 90.0f : 0.0f);
    const Vec3 dir = engine::Quat::Euler(0, yaw, 0) * Vec3::Forward();
    const Vec3 c{p.center.x, 0, p.center.z};
    return {c - dir * half, c + dir * half, std::fmod(yaw + 360.0f, 360.0f),
            along_x ? p.size.z : p.size.x};
}

// Where two middle lines cross, as the fraction along `a`; none when they miss or run parallel.
bool Crossing(const Street& a, const Street& b, float& t) {
    const float ax = a.to.x - a.from.x, az = a.to.z - a.from.z;
    const float bx = b.to.x - b.from.x, bz = b.to.z - b.from.z;
    const float den = ax * bz - az * bx;
    if (std::abs(den) < 1e-6f)
        return false;
    const float dx = b.from.x - a.from.x, dz = b.from.z - a.from.z;
    t = (dx * bz - dz * bx) / den;
    const float u = (dx * az - dz * ax) / den;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

bool OnRamp(Vec3 p, const CityLayout& area, float margin) {
    for (const CityPiece& r : area.pieces) {
        if (r.kind != CityPieceKind::kRamp)
            continue;
        const Vec3 local = engine::Quat::Euler(0, r.yaw, 0).Inverse() * (p - r.center);
        if (std::abs(local.x) < r.size.x / 2 + margin && std::abs(local.z) < r.size.z / 2 + margin)
            return true;
    }
    return false;
}

}  // namespace

std::vector<WayPoint> StreetWayPoints(const CityLayout& area, const WayPointSettings& s) {
    std::vector<Street> streets;
    for (const CityPiece& p : area.pieces)
        if (p.kind == CityPieceKind::kRoad)
            streets.push_back(StreetOf(p));
    const Vec3 up{0, s.height, 0};
    std::vector<WayPoint> junctions, along;
    auto near_junction = [&](Vec3 p) {
        return std::any_of(junctions.begin(), junctions.end(), [&](const WayPoint& j) {
            return (j.position - up - p).Length() < s.merge;
        });
    };
    for (size_t i = 0; i < streets.size(); ++i)
        for (size_t j = i + 1; j < streets.size(); ++j) {
            float t = 0;
            if (!Crossing(streets[i], streets[j], t))
                continue;
            const Vec3 p = streets[i].from + (streets[i].to - streets[i].from) * t;
            if (!near_junction(p))
                junctions.push_back({p + up, 0, true});
        }
    std::sort(junctions.begin(), junctions.end(), [](const WayPoint& a, const WayPoint& b) {
        return a.position.z != b.position.z ? a.position.z < b.position.z
                                            : a.position.x < b.position.x;
    });
    for (const Street& street : streets) {
        const Vec3 span = street.to - street.from;
        const float length = span.Length();
        // Stops along the street: its ends, where a way point still stands on the road, and
        // its junctions, as distances from its start.
        const float inset = std::min(street.width / 2, length / 2);
        std::vector<float> stops{inset, length - inset};
        for (const WayPoint& j : junctions) {
            const Vec3 p = j.position - up - street.from;
            const float d = (p.x * span.x + p.z * span.z) / length;
            const bool on_line =
                (street.from + span * (d / length) - (j.position - up)).Length() < 1;
            if (on_line && d > -s.merge && d < length + s.merge)
                stops.push_back(std::clamp(d, inset, length - inset));
        }
        std::sort(stops.begin(), stops.end());
        stops.erase(
            std::unique(stops.begin(), stops.end(), [](float a, float b) { return b - a < 0.5f; }),
            stops.end());
        for (size_t k = 0; k + 1 < stops.size(); ++k) {
            const float gap = stops[k + 1] - stops[k];
            const int pieces = std::max(1, static_cast<int>(std::ceil(gap / s.spacing)));
            for (int n = 0; n <= pieces; ++n) {
                if (n == pieces && k + 2 < stops.size())
                    continue;  // the next gap starts there
                const Vec3 p = street.from + span * ((stops[k] + gap * n / pieces) / length);
                if (!near_junction(p) && !OnRamp(p, area, s.ramp_margin))
                    along.push_back({p + up, street.yaw, false});
            }
        }
    }
    junctions.insert(junctions.end(), along.begin(), along.end());
    return junctions;
}

ai::ZelMesh& BuildRouteNetwork(engine::World& world, std::string_view name, const CityLayout& area,
                               const WayPointSettings& s) {
    world.layers().SetName(kZelMeshLayer, std::string(ai::kZelMeshLayerName));
    for (int other = 0; other < engine::Layers::kCount; ++other)
        world.layers().SetCollides(kZelMeshLayer, other, false);  // from the start, not the bake
    engine::GameObject& root = world.CreateObject("ZelMesh " + std::string(name));
    auto& mesh = root.AddComponent<ai::ZelMesh>();
    // Sight between way points is blocked by buildings and street furniture, not by ramps.
    mesh.rayCollisionLayers = engine::MaskOf(kZelMeshLayer) | engine::MaskOf(kCityLayer);
    for (const WayPoint& p : StreetWayPoints(area, s)) {
        engine::GameObject& point = world.CreateObject("Way Point", &root);
        point.transform().SetLocalPosition(p.position);
        point.transform().SetEulerAngles({0, p.yaw, 0});
    }
    // The kerbs and pavements are too low to stop a ray at a way point's height, yet a way
    // across them is no street: walls over them on the agents' layer block the sight.
    engine::GameObject& walls = world.CreateObject("ZelMesh " + std::string(name) + " Sight");
    for (const CityPiece& p : area.pieces) {
        if (p.kind != CityPieceKind::kKerb)
            continue;
        engine::GameObject& wall = world.CreateObject("Sight Wall", &walls);
        wall.layer = kZelMeshLayer;
        wall.transform().SetLocalPosition({p.center.x, s.height, p.center.z});
        wall.transform().SetEulerAngles({0, p.yaw, 0});
        wall.AddComponent<engine::BoxCollider>().size = {p.size.x, kSightWallHeight, p.size.z};
    }
    root.AddComponent<ZelMeshBake>().sightWalls = &walls;
    return mesh;
}

void ZelMeshBake::Start() {
    if (auto* mesh = game_object().GetComponent<ai::ZelMesh>()) {
        const auto* app = world().Get<engine::AppServices>();
        mesh->Generate(app && !app->cache_path().empty() ? app->cache_path() + "/routes"
                                                         : std::string());
        // The boxes are for the neighbour rays only: a put-back's room test or a bike's
        // clearance probe must not meet them.
        for (const auto& agent : mesh->allAgents)
            if (auto* box = agent.me ? agent.me->GetComponent<engine::BoxCollider>() : nullptr)
                box->SetEnabled(false);
    }
    if (sightWalls)
        sightWalls->SetActive(false);
    world().Destroy(*this);
}

void ZelMeshBake::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(sightWalls);
}

}  // namespace content
