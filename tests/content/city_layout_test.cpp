#include "content/city_layout.h"

#include <gtest/gtest.h>

#include <cmath>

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
            if (p.kind == CityPieceKind::kBuilding) sum += p.size.y;
        return sum;
    };
    EXPECT_NE(heights(BuildCityLayout(other)), heights(a));  // the seed matters
}

TEST(CityLayout, BuildingsStayOffTheStreetsAndTheSpawnIsClear) {
    CityLayoutSettings s;
    CityLayout city = BuildCityLayout(s);
    const float pitch = s.block_size + s.road_width;
    auto on_street = [&](float v) {
        float m = std::fmod(v + s.road_width / 2, pitch);
        return m >= 0 && m <= s.road_width;
    };
    int buildings = 0;
    for (auto& p : city.pieces) {
        if (p.kind != CityPieceKind::kBuilding) continue;
        ++buildings;
        for (float dx : {-0.5f, 0.5f})
            for (float dz : {-0.5f, 0.5f}) {
                float x = p.center.x + dx * p.size.x, z = p.center.z + dz * p.size.z;
                EXPECT_FALSE(on_street(x) && on_street(z)) << x << "," << z;
            }
        float dx = std::fabs(p.center.x - city.spawn_point.x), dz = std::fabs(p.center.z - city.spawn_point.z);
        EXPECT_FALSE(dx < p.size.x / 2 + 2 && dz < p.size.z / 2 + 2);
    }
    EXPECT_GT(buildings, 30);
}
