#include "content/quarry_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/layout_kit.h"
#include "content/parkour_courses.h"

namespace content {
namespace {

using engine::Color;
using engine::Vec3;

constexpr Color kConcrete{0.55f, 0.55f, 0.53f, 1};
constexpr Color kDirt{0.5f, 0.4f, 0.28f, 1};
constexpr Color kDirtRoad{0.42f, 0.33f, 0.24f, 1};
constexpr Color kRock[] = {
    {0.48f, 0.42f, 0.36f, 1}, {0.56f, 0.5f, 0.42f, 1}, {0.44f, 0.4f, 0.37f, 1}};

constexpr float kTunnelLength = 140;
constexpr float kCliffDepth = 24;
constexpr float kWall = 2;  // thickness of the tunnel's walls and roof
// From the tunnel's district end to where the district's street stops.
constexpr float kStreetGap = 5;

using Random = LayoutRandom;
using namespace palette;

// A rock face from `from` to `to` along X or Z: blocks of varied height and depth shoulder to
// shoulder, their fronts on the line and reaching `outward`.
void AddCliff(CityLayout& area, Random& rng, Vec3 from, Vec3 to, Vec3 outward) {
    Vec3 along = to - from;
    const float length = along.Length();
    if (length < 0.5f)
        return;
    along = along / length;
    const Vec3 span{std::fabs(along.x), 0, std::fabs(along.z)},
        reach{std::fabs(outward.x), 0, std::fabs(outward.z)};
    int n = 0;
    for (float done = 0; done < length; ++n) {
        float width = std::min(rng.Range(18, 40), length - done);
        if (length - done - width < 8)
            width = length - done;
        const float h = rng.Range(16, 34), d = kCliffDepth * rng.Range(0.8f, 1.0f);
        Vec3 c = from + along * (done + width / 2) + outward * (d / 2);
        c.y = h / 2;
        area.pieces.push_back({CityPieceKind::kBarrier, c, span * width + reach * d + Vec3{0, h, 0},
                               0, 0, kRock[n % 3]});
        done += width;
    }
}

}  // namespace

QuarryFrame QuarryFrameOf(const CityLayout& district) {
    QuarryFrame f;
    const Vec3 mouth = district.tunnel_mouth.value_or(Vec3{});
    f.tunnel_z = mouth.z;
    f.tunnel_east = mouth.x;
    f.tunnel_west = mouth.x - kTunnelLength;
    f.east = f.tunnel_west;
    f.west = f.east - 520;
    f.south = f.tunnel_z - 820;
    f.north = f.tunnel_z + 820;
    return f;
}

CityLayout BuildTunnelLayout(const QuarryFrame& f) {
    CityLayout t;
    t.skyline = false;
    t.avenue = false;
    const float length = f.tunnel_east - f.tunnel_west, mid = (f.tunnel_east + f.tunnel_west) / 2;
    const float half = f.bore_width / 2, z = f.tunnel_z;
    t.center = {mid, 0, z};
    t.half_extents = {length / 2, 0, half + kWall};
    t.spawn_point = {f.tunnel_west + 10, 0.6f, z};
    // Its road is solid: beyond the district's ground it is the only floor.
    // It starts where the tunnel street stops, over the district's pavement.
    const float road_east = f.tunnel_east + kStreetGap;
    t.pieces.push_back({CityPieceKind::kRoad,
                        {(road_east + f.tunnel_west) / 2, -0.23f, z},
                        {road_east - f.tunnel_west, 0.5f, f.bore_width},
                        0,
                        0,
                        kAsphalt});
    for (float x = f.tunnel_west + 1.5f; x < f.tunnel_east; x += 6)
        t.pieces.push_back(
            {CityPieceKind::kMarking, {x, 0.035f, z}, {3, 0.01f, 0.2f}, 0, 0, kMarking, false});
    for (float side : {-1.0f, 1.0f})
        t.pieces.push_back({CityPieceKind::kBarrier,
                            {mid, f.bore_height / 2, z + side * (half + kWall / 2)},
                            {length, f.bore_height, kWall},
                            0,
                            0,
                            kConcrete});
    t.pieces.push_back({CityPieceKind::kRoof,
                        {mid, f.bore_height + kWall / 2, z},
                        {length, kWall, f.bore_width + 2 * kWall},
                        0,
                        0,
                        kConcrete});
    // Lights along the roof.
    for (float x = f.tunnel_west + 8; x < f.tunnel_east - 4; x += 16)
        for (float side : {-1.0f, 1.0f})
            t.pieces.push_back({CityPieceKind::kLampHead,
                                {x, f.bore_height - 0.15f, z + side * (half - 1.5f)},
                                {1.4f, 0.2f, 0.4f},
                                0,
                                0,
                                kLampHead,
                                false});
    // Over the district's end, the rows of buildings either side close above the bore.
    constexpr float kPortalDepth = 34, kPortalTop = 22;
    t.pieces.push_back({CityPieceKind::kRoof,
                        {f.tunnel_east - kPortalDepth / 2, (f.bore_height + kPortalTop) / 2, z},
                        {kPortalDepth, kPortalTop - f.bore_height, f.bore_width + 2 * kWall + 2},
                        0,
                        0,
                        kConcrete});
    return t;
}

// NOLINTNEXTLINE(readability-function-size): ground, cliffs, road, lamps, then the courses
CityLayout BuildQuarryLayout(const QuarryFrame& f) {
    CityLayout q;
    q.skyline = false;
    q.avenue = false;
    Random rng{4111};
    const float width = f.east - f.west, depth = f.north - f.south;
    // No streets cover the quarry's floor: the ground is drawn everywhere under it.
    q.center = {(f.east + f.west) / 2, 0, (f.north + f.south) / 2};
    q.half_extents = {};
    q.spawn_point = {f.east - 10, 0.6f, f.tunnel_z};
    q.pieces.push_back({CityPieceKind::kGround,
                        {q.center.x, -0.5f, q.center.z},
                        {width + 2 * kCliffDepth, 1, depth + 2 * kCliffDepth},
                        0,
                        0,
                        kDirt});

    // Cliffs all round; the east one opens for the tunnel and closes again above it.
    const float bore = f.bore_width / 2 + kWall;
    AddCliff(q, rng, {f.west - kCliffDepth, 0, f.south}, {f.east + kCliffDepth, 0, f.south},
             {0, 0, -1});
    AddCliff(q, rng, {f.west - kCliffDepth, 0, f.north}, {f.east + kCliffDepth, 0, f.north},
             {0, 0, 1});
    AddCliff(q, rng, {f.west, 0, f.south}, {f.west, 0, f.north}, {-1, 0, 0});
    AddCliff(q, rng, {f.east, 0, f.south}, {f.east, 0, f.tunnel_z - bore}, {1, 0, 0});
    AddCliff(q, rng, {f.east, 0, f.tunnel_z + bore}, {f.east, 0, f.north}, {1, 0, 0});
    q.pieces.push_back({CityPieceKind::kRoof,
                        {f.east + kCliffDepth / 2, (f.bore_height + 24) / 2, f.tunnel_z},
                        {kCliffDepth, 24 - f.bore_height, 2 * bore},
                        0,
                        0,
                        kRock[0]});

    // The dirt road from the tunnel across the quarry, lamps along it.
    constexpr float kRoadWidth = 16;
    const float road_west = f.west + 30, road_length = f.east - road_west;
    q.pieces.push_back({CityPieceKind::kRoad,
                        {road_west + road_length / 2, 0.01f, f.tunnel_z},
                        {road_length, 0.02f, kRoadWidth},
                        0,
                        0,
                        kDirtRoad,
                        false});
    for (float x = f.east - 20; x > road_west; x -= 36)
        for (float side : {-1.0f, 1.0f})
            AddLamp(q.pieces, {x, 0, f.tunnel_z + side * (kRoadWidth / 2 + 1)}, {0, 0, -side});
    // At the road's west end a wall of blocks says so.
    for (int k = 0; k < 5; ++k)
        q.pieces.push_back({CityPieceKind::kBarrier,
                            {road_west - 1.5f, 0.7f, f.tunnel_z + (k - 2) * 4.0f},
                            {3, 1.4f, 4},
                            0,
                            0,
                            k % 2 ? Color{0.92f, 0.92f, 0.9f, 1} : Color{0.78f, 0.12f, 0.1f, 1}});

    for (const ParkourCourse& course : BuildParkourCourses(f)) {
        q.pieces.insert(q.pieces.end(), course.pieces.begin(), course.pieces.end());
        // A lamp either side of each start.
        for (float side : {-1.0f, 1.0f}) AddLamp(q.pieces, course.start + Vec3{side * 9, 0, 0}, {});
    }

    const CityLayout tunnel = BuildTunnelLayout(f);
    q.pieces.insert(q.pieces.end(), tunnel.pieces.begin(), tunnel.pieces.end());
    return q;
}

ChangerVolume TunnelChanger(const QuarryFrame& f) {
    return {{(f.tunnel_east + f.tunnel_west) / 2, f.bore_height / 2, f.tunnel_z},
            {4, f.bore_height, f.bore_width}};
}

}  // namespace content
