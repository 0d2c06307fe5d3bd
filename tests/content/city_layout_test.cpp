#include "content/city_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/quarry_layout.h"

using namespace content;

TEST(CityLayout, SameSettingsSameDistrict) {
    CityLayout a = BuildCityLayout(), b = BuildCityLayout();
    ASSERT_EQ(a.pieces.size(), b.pieces.size());
    for (size_t i = 0; i < a.pieces.size(); ++i) EXPECT_EQ(a.pieces[i].center, b.pieces[i].center);
    CityLayoutSettings other;
    other.seed = 99;
    auto heights = [](const CityLayout& c) {
        float sum = 0;
        for (auto& p : c.pieces)
            if (p.kind == CityPieceKind::kBuilding)
                sum += p.size.y;
        return sum;
    };
    EXPECT_NE(heights(BuildCityLayout(other)), heights(a));  // the seed matters
}

namespace {
// Ground-plane footprint of a box piece (every piece but the ramps is axis-aligned).
struct Footprint {
    float x0, x1, z0, z1;
};
Footprint FootprintOf(const CityPiece& p) {
    return {p.center.x - p.size.x / 2, p.center.x + p.size.x / 2, p.center.z - p.size.z / 2,
            p.center.z + p.size.z / 2};
}
bool Overlap(const Footprint& a, const Footprint& b, float margin = 0) {
    return a.x0 < b.x1 - margin && b.x0 < a.x1 - margin && a.z0 < b.z1 - margin &&
           b.z0 < a.z1 - margin;
}
// A wall of the riding area: what a bike cannot ride through.
bool Closes(const CityPiece& p) {
    return (p.kind == CityPieceKind::kBuilding || p.kind == CityPieceKind::kBarrier) && p.solid &&
           p.size.y >= 1;
}
// Distance along a ray on the ground plane to a footprint, or -1 when it misses.
float RayTo(float ox, float oz, float dx, float dz, const Footprint& f) {
    float t0 = 0, t1 = 1e9f;
    auto slab = [&](float o, float d, float lo, float hi) {
        if (std::fabs(d) < 1e-6f)
            return o >= lo && o <= hi;
        float a = (lo - o) / d, b = (hi - o) / d;
        t0 = std::max(t0, std::min(a, b));
        t1 = std::min(t1, std::max(a, b));
        return t0 <= t1;
    };
    return slab(ox, dx, f.x0, f.x1) && slab(oz, dz, f.z0, f.z1) ? t0 : -1;
}
}  // namespace

TEST(CityLayout, BuildingsStayOffTheStreetsAndTheSpawnIsClear) {
    CityLayout city = BuildCityLayout();
    std::vector<Footprint> roads;
    for (auto& p : city.pieces)
        if (p.kind == CityPieceKind::kRoad)
            roads.push_back(FootprintOf(p));
    int buildings = 0;
    for (auto& p : city.pieces) {
        if (p.kind != CityPieceKind::kBuilding && p.kind != CityPieceKind::kBarrier)
            continue;
        ++buildings;
        for (auto& road : roads)
            EXPECT_FALSE(Overlap(FootprintOf(p), road, 0.01f)) << p.center.x << "," << p.center.z;
        float dx = std::fabs(p.center.x - city.spawn_point.x),
              dz = std::fabs(p.center.z - city.spawn_point.z);
        EXPECT_FALSE(dx < p.size.x / 2 + 2 && dz < p.size.z / 2 + 2);
    }
    EXPECT_GT(buildings, 30);
}

// From anywhere on the roads of the district, its tunnel and the quarry behind it, every way
// out meets a building, a barrier or a cliff before the ground ends: nothing leads off the world,
// and no view looks out past the city's edge.
TEST(CityLayout, BuildingsAndABarrierCloseTheRidingArea) {
    CityLayout city = BuildCityLayout();
    ASSERT_TRUE(city.tunnel_mouth.has_value());
    const QuarryFrame frame = QuarryFrameOf(city);
    std::vector<Footprint> grounds, walls, roads;
    for (const CityLayout& area : {city, BuildTunnelLayout(frame), BuildQuarryLayout(frame)})
        for (auto& p : area.pieces) {
            if (p.kind == CityPieceKind::kGround || (p.kind == CityPieceKind::kRoad && p.solid))
                grounds.push_back(FootprintOf(p));
            if (p.kind == CityPieceKind::kRoad)
                roads.push_back(FootprintOf(p));
            if (Closes(p))
                walls.push_back(FootprintOf(p));
        }
    auto on_ground = [&](float x, float z) {
        return std::any_of(grounds.begin(), grounds.end(), [&](const Footprint& g) {
            return x >= g.x0 && x <= g.x1 && z >= g.z0 && z <= g.z1;
        });
    };
    int rays = 0;
    for (auto& road : roads)
        for (float u = 0.1f; u < 1; u += 0.2f)
            for (float v = 0.25f; v < 1; v += 0.5f) {
                const bool long_x = road.x1 - road.x0 > road.z1 - road.z0;
                float ox = road.x0 + (road.x1 - road.x0) * (long_x ? u : v);
                float oz = road.z0 + (road.z1 - road.z0) * (long_x ? v : u);
                ASSERT_TRUE(on_ground(ox, oz)) << "road outside the ground at " << ox << "," << oz;
                for (int k = 0; k < 32; ++k) {
                    float a = k * 2 * 3.14159265f / 32, dx = std::sin(a), dz = std::cos(a);
                    float leave = 0;
                    while (leave < 5000 && on_ground(ox + dx * leave, oz + dz * leave)) leave += 1;
                    float nearest = 1e9f;
                    for (auto& w : walls) {
                        float t = RayTo(ox, oz, dx, dz, w);
                        if (t >= 0)
                            nearest = std::min(nearest, t);
                    }
                    EXPECT_LT(nearest, leave)
                        << "open from " << ox << "," << oz << " towards " << dx << "," << dz;
                    ++rays;
                }
            }
    EXPECT_GT(rays, 1000);
    // Behind the rider at the start, the city goes on for more than a glance.
    float behind = 1e9f;
    for (auto& w : walls) {
        float t = RayTo(city.spawn_point.x, city.spawn_point.z, 0, -1, w);
        if (t >= 0)
            behind = std::min(behind, t);
    }
    EXPECT_LT(behind, 60);
}
