#include "content/route_builder.h"

#include <algorithm>
#include <cmath>

#include "ai/ai_bike_settings.h"
#include "ai/ai_movement.h"
#include "ai/ai_path.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "vehicle/bike_control.h"

namespace content {
namespace {

using engine::Vec3;

Vec3 Flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// Turns the level vector `v` about the up axis by `angle` radians, counter-clockwise seen from
// above in (x, z).
Vec3 Turned(Vec3 v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.z * s, 0, v.x * s + v.z * c};
}

float TurnSide(Vec3 a, Vec3 b) {
    return a.x * b.z - a.z * b.x;
}

// The ramps of `city`, in layout order: a route asks each of its nodes about every one.
std::vector<const CityPiece*> RampsOf(const CityLayout& city) {
    std::vector<const CityPiece*> ramps;
    for (const CityPiece& piece : city.pieces)
        if (piece.kind == CityPieceKind::kRamp)
            ramps.push_back(&piece);
    return ramps;
}

// How far sideways a node at `p` must move to pass `ramps`: the largest clearance any ramp
// asks for, along that ramp's across axis.
Vec3 RampSwerve(const std::vector<const CityPiece*>& ramps, Vec3 p, const RouteSettings& s) {
    Vec3 best;
    for (const CityPiece* ramp : ramps) {
        const CityPiece& piece = *ramp;
        const bool along_z = std::fmod(std::fabs(piece.yaw), 180.0f) < 45;
        const Vec3 axis = along_z ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
        const Vec3 across = along_z ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
        const Vec3 d = Flat(p - piece.center);
        const float along = std::fabs(engine::Dot(d, axis)), side = engine::Dot(d, across);
        const float half_length = piece.size.z / 2 + s.ramp_hold;
        if (along >= half_length + s.ramp_fade || std::fabs(side) >= s.ramp_clearance)
            continue;
        const float share =
            std::clamp((half_length + s.ramp_fade - along) / s.ramp_fade, 0.0f, 1.0f);
        const float wanted = (side >= 0 ? 1.0f : -1.0f) * s.ramp_clearance * share;
        if (std::fabs(side) < std::fabs(wanted) &&
            std::fabs(wanted - side) > std::fabs(engine::Dot(best, across)))
            best = across * (wanted - side);
    }
    return best;
}

}  // namespace

float Route::Length() const {
    float length = 0;
    for (size_t i = 1; i < nodes.size(); ++i)
        length += engine::Distance(nodes[i - 1].position, nodes[i].position);
    return length;
}

Route BuildStreetRoute(std::string name, const std::vector<Vec3>& corners, const CityLayout& city,
                       const RouteSettings& s) {
    Route route;
    route.name = std::move(name);
    const size_t n = corners.size();
    if (n < 2)
        return route;
    route.loop = n > 2 && engine::Distance(corners.front(), corners.back()) < 0.01f;
    std::vector<Vec3> dirs;
    std::vector<float> lengths;
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec3 d = Flat(corners[i + 1] - corners[i]);
        lengths.push_back(d.Length());
        dirs.push_back(d / std::max(d.Length(), engine::kEpsilon));
    }
    // Each corner is taken wide: in on the outside of the street, the arc past the inside of
    // the crossing, out on the outside again. Its arc runs from `arc_in` to `arc_out` round
    // `centre`; the ends of the route stay on the street's middle.
    struct Corner {
        float turn = 0, side = 1;
        Vec3 arc_in, arc_out, centre;
    };
    std::vector<Corner> bends(n);
    bends.front().arc_out = Flat(corners.front());
    bends.back().arc_in = Flat(corners.back());
    for (size_t i = 1; i + 1 < n; ++i) {
        Corner& c = bends[i];
        const Vec3 d1 = dirs[i - 1], d2 = dirs[i];
        c.turn = std::acos(std::clamp(engine::Dot(d1, d2), -1.0f, 1.0f));
        c.side = TurnSide(d1, d2) > 0 ? 1.0f : -1.0f;
        const Vec3 in1 = c.side > 0 ? Vec3{-d1.z, 0, d1.x} : Vec3{d1.z, 0, -d1.x};
        const Vec3 in2 = c.side > 0 ? Vec3{-d2.z, 0, d2.x} : Vec3{d2.z, 0, -d2.x};
        // Where the two outside lines meet.
        const Vec3 outer =
            Flat(corners[i]) - (in1 + in2) * (s.corner_offset / (1 + engine::Dot(in1, in2)));
        const float trim = std::min(s.corner_radius * std::tan(c.turn / 2),
                                    0.45f * std::min(lengths[i - 1], lengths[i]));
        const float radius = trim / std::max(std::tan(c.turn / 2), engine::kEpsilon);
        c.arc_in = outer - d1 * trim;
        c.arc_out = outer + d2 * trim;
        c.centre = c.arc_in + in1 * radius;
    }
    const float braking_turn = s.braking_turn * engine::kDeg2Rad;
    const std::vector<const CityPiece*> ramps = RampsOf(city);
    auto add = [&](Vec3 p, std::optional<ai::typeOfSpeed> op = {}) {
        p = p + RampSwerve(ramps, p, s);
        p.y = corners.front().y + s.node_height;
        route.nodes.push_back({p, op, op == ai::typeOfSpeed::Decrease ? 1.0f : 0.0f});
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec3 from = bends[i].arc_out, to = bends[i + 1].arc_in;
        const float length = Distance(from, to);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / s.node_spacing)));
        const bool brakes = i + 2 < n && bends[i + 1].turn > braking_turn;
        const float brake_at = length - std::min(s.braking_distance, length / 2);
        const int brake_step =
            brakes ? static_cast<int>(std::lround(brake_at / std::max(length, 1.0f) * steps)) : -1;
        // Out of a braking corner the bike stays slow until it has straightened up.
        const bool after_corner = i > 0 && bends[i].turn > braking_turn;
        const int boost_step = std::min(steps, s.exit_braking_nodes + 1);
        for (int k = i == 0 ? 0 : 1; k <= steps; ++k) {
            std::optional<ai::typeOfSpeed> op;
            if (after_corner && k <= boost_step)
                op = k < boost_step ? ai::typeOfSpeed::Decrease : ai::typeOfSpeed::Increase;
            // Every node from the braking point on brakes again, so the bike reaches the arc slow
            // even when braking ended early.
            if (brakes && k >= brake_step)
                op = ai::typeOfSpeed::Decrease;
            add(from + (to - from) * (static_cast<float>(k) / steps), op);
        }
        if (i + 2 >= n)
            continue;
        const Corner& c = bends[i + 1];
        constexpr int kArcSteps = 6;
        for (int k = 1; k <= kArcSteps; ++k) {
            const Vec3 p = c.centre + Turned(c.arc_in - c.centre, c.side * c.turn * k / kArcSteps);
            // Braking again on the arc holds the bike near a fifth of its top speed round it.
            add(p, brakes ? std::optional(ai::typeOfSpeed::Decrease) : std::nullopt);
        }
    }
    return route;
}

std::vector<Route> BuildDistrictRoutes(const CityLayoutSettings& s, const CityLayout& city) {
    const float pitch = s.block_size + s.road_width;
    const float top = s.blocks_z * pitch, right = s.blocks_x * pitch;
    const int avenue_block = s.blocks_x / 2;  // the avenue runs between whole blocks
    const float avenue = static_cast<float>(avenue_block) * pitch;
    auto at = [](float x, float z) { return Vec3{x, 0, z}; };
    std::vector<Route> routes;

    // Up and down every street along Z, back along the top street and out down the avenue,
    // stopping short of the barrier at its end.
    std::vector<Vec3> longest{at(0, s.road_width)};
    for (int i = 0; i <= s.blocks_x; ++i) {
        const bool up = i % 2 == 0;
        longest.push_back(at(i * pitch, up ? top : 0));
        if (i < s.blocks_x)
            longest.push_back(at((i + 1) * pitch, up ? top : 0));
    }
    if (s.blocks_x % 2 == 1)
        longest.push_back(at(right, top));  // the last street ends at the bottom: ride it back up
    longest.push_back(at(avenue, top));
    const float avenue_end = top + s.road_width / 2 + s.avenue_length;
    longest.push_back(at(avenue, avenue_end - 3 * s.road_width));
    routes.push_back(BuildStreetRoute(std::string(kLongestRoute), longest, city));

    const float mid = static_cast<float>(avenue_block) * pitch;
    routes.push_back(BuildStreetRoute(
        std::string(kOuterLoop),
        {at(mid, 0), at(right, 0), at(right, top), at(0, top), at(0, 0), at(mid, 0)}, city));
    routes.push_back(
        BuildStreetRoute(std::string(kInnerLoop),
                         {at(mid, pitch), at(right - pitch, pitch), at(right - pitch, top - pitch),
                          at(pitch, top - pitch), at(pitch, pitch), at(mid, pitch)},
                         city));
    // From the middle of the spawn's street segment, so that the loop closes on a straight.
    const Vec3 spawn = Flat(city.spawn_point), start = at(spawn.x, pitch / 2);
    routes.push_back(BuildStreetRoute(std::string(kBlockLoop),
                                      {start, at(spawn.x, pitch), at(spawn.x + pitch, pitch),
                                       at(spawn.x + pitch, 0), at(spawn.x, 0), start},
                                      city));
    routes.push_back(BuildStreetRoute(
        std::string(kFirstCorner),
        {spawn, at(spawn.x, pitch), at(spawn.x + pitch - s.road_width, pitch)}, city));
    return routes;
}

namespace {
// The start of `level`, `side` metres to the right of the street's middle.
Vec3 LaneStart(const LevelLayout& level, float side) {
    const Vec3 forward = Turned({0, 0, 1}, -level.yaw * engine::kDeg2Rad);
    return level.start + Vec3{forward.z, 0, -forward.x} * side;
}
}  // namespace

std::string LevelRouteName(int level) {
    return "Level_" + std::to_string(level) + "_Route";
}

Route BuildCourseRoute(std::string name, const LevelLayout& level, const CityLayout& city,
                       float side) {
    // The course's checkpoints lie on the streets' middles; only where it turns is a corner.
    std::vector<Vec3> corners{LaneStart(level, side)};
    std::vector<Vec3> points;
    for (const Vec3& p : level.checkpoints)
        if (points.empty() ? Distance(Flat(p), Flat(level.start)) > 1
                           : Distance(Flat(p), Flat(points.back())) > 1)
            points.push_back(p);
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3 before = i == 0 ? level.start : points[i - 1];
        if (i + 1 < points.size()) {
            const Vec3 a = Flat(points[i] - before), b = Flat(points[i + 1] - points[i]);
            if (std::fabs(TurnSide(a, b)) < 0.01f * a.Length() * b.Length())
                continue;
        }
        corners.push_back(points[i]);
    }
    // A course's gates span 12 m of the street's middle: beside a ramp, which stands 6 m wide on
    // the middle where a gate is, its lane keeps well inside them.
    RouteSettings settings;
    settings.ramp_clearance = 4.5f;
    settings.corner_radius = 25;
    return BuildStreetRoute(std::move(name), corners, city, settings);
}

Route BuildParkourRoute(std::string name, const ParkourCourse& course) {
    // Nothing to swerve round: the ramps are there to be jumped.
    // Its bends are a slalom's: taken on the line between the posts, not wide as a street's
    // corners, and without braking.
    RouteSettings settings;
    settings.corner_radius = 12;
    settings.corner_offset = 0;
    settings.braking_turn = 60;
    return BuildStreetRoute(std::move(name), course.line, CityLayout{}, settings);
}

Route BuildCourseMarkers(std::string name, const LevelLayout& level, float side,
                         const RouteSettings& settings) {
    Route route;
    route.name = std::move(name);
    for (size_t i = 0; i < level.checkpoints.size(); ++i) {
        Vec3 p = i == 0 ? LaneStart(level, side) : level.checkpoints[i];
        p.y = level.start.y + settings.node_height;
        route.nodes.push_back({p});
    }
    return route;
}

ai::AI_Path& BuildRoute(engine::World& world, const Route& route, engine::GameObject* parent,
                        bool markers) {
    engine::GameObject& root = world.CreateObject(route.name, parent);
    auto& path = root.AddComponent<ai::AI_Path>();
    for (size_t i = 0; i < route.nodes.size(); ++i) {
        const RouteNode& node = route.nodes[i];
        engine::GameObject& o =
            world.CreateObject(std::string(ai::kNodePrefix) + std::to_string(i), &root);
        o.transform().SetPosition(node.position);
        if (node.operation) {
            auto& info = o.AddComponent<ai::Node_Speed_Info>();
            info.operation = *node.operation;
            info.breakTime = node.breakTime;
        }
        if (markers) {
            o.tag = std::string(ai::AI_Movement::kPlayerPathTag);
            if (i + 1 < route.nodes.size())
                o.transform().LookAt(route.nodes[i + 1].position);
            auto& trigger = o.AddComponent<engine::BoxCollider>();
            trigger.is_trigger = true;
            trigger.size = {16, 4, 1};
        }
        path.nodes.push_back(o);
    }
    return path;
}

std::vector<ai::difficultyVariables> AIDifficulties() {
    // The first opponent gives a new rider on the weakest bike a race; the last one is a hair
    // short of the fastest bike ridden well. In between, every step as large. The speed limit
    // does most: the engine's torque outruns the tyre's grip, so power alone hardly shows.
    constexpr float kFirstPower = 0.85f, kLastPower = 1;
    constexpr float kFirstGrip = 0.9f, kLastGrip = 1;
    constexpr float kFirstTop = 0.78f, kLastTop = 0.97f;
    std::vector<ai::difficultyVariables> out;
    for (int step = 0; step < kAIRaceSteps; ++step) {
        const float share = static_cast<float>(step) / (kAIRaceSteps - 1);
        out.push_back({"Race " + std::to_string(step + 1), 4 - 1.5f * share, 6 - 1.5f * share,
                       kFirstPower + (kLastPower - kFirstPower) * share,
                       kFirstGrip + (kLastGrip - kFirstGrip) * share,
                       kFirstTop + (kLastTop - kFirstTop) * share});
    }
    out.push_back({"Full", 2.5f, 4.5f, 1, 1, 1});
    return out;
}

ai::AI_Movement& AddAIRider(engine::GameObject& bike, int skill) {
    auto* settings = bike.GetComponent<ai::AI_Bike_Settings>();
    if (!settings)
        settings = &bike.AddComponent<ai::AI_Bike_Settings>();
    settings->difficultyLevels = AIDifficulties();
    auto* rider = bike.GetComponent<ai::AI_Movement>();
    if (!rider)
        rider = &bike.AddComponent<ai::AI_Movement>();
    rider->Skill = skill;
    // Higher than any jump off the district's ramps, lower than a fall through the ground.
    rider->fallDistance = 8;
    return *rider;
}

void EquipAIRider(engine::GameObject& bike, ai::AI_Path& path, int skill) {
    ai::AI_Movement& rider = AddAIRider(bike, skill);
    rider.myPath = path;
    rider.startIndex = 0;
    rider.endIndex = static_cast<int>(path.nodes.size());
    if (auto* control = bike.GetComponent<vehicle::BikeControl>()) {
        control->activeControl = false;
        control->isAIControlled = true;
    }
}

}  // namespace content
