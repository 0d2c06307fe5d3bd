// The city map: what stands where on the picture, and the --map command that writes it.
#include "app/city_map.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "content/city_layout.h"
#include "content/level_layout.h"
#include "content/quarry_layout.h"
#include "content/route_network_builder.h"
#include "engine/core/png.h"

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

// Compares each colour channel within 0.03 of the 0 to 1 range, about 7 steps of an 8-bit channel,
// so rounding in the picture does not fail a match; alpha is not compared.
bool Near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f &&
           std::abs(a.b - b.b) < 0.03f;
}

// Goes through the map's own `Pixel`, so the tests follow whatever scale and origin the map was
// drawn with. The cast drops the fraction: 12.7 reads pixel 12.
Color At(const app::CityMap& map, Vec3 world) {
    const Vec2 p = map.Pixel(world);
    return map.image.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
}

TEST(CityMap, ShowsTheSpawnTheWayPointsTheBuildingsAndTheLevelStarts) {
    const app::CityMap map = app::DrawCityMap();
    const content::CityLayoutSettings settings;
    const content::CityLayout city = content::BuildCityLayout(settings);
    ASSERT_GT(map.image.width(), 0);
    // The whole district and avenue fit on it.
    for (const content::CityPiece& p : city.pieces) {
        // Ground pieces are exempt from the bounds check; for the others only the centre has to
        // land on the picture, not the full extent.
        if (p.kind == content::CityPieceKind::kGround)
            continue;
        const Vec2 px = map.Pixel(p.center);
        EXPECT_TRUE(px.x >= 0 && px.y >= 0 && px.x < map.image.width() &&
                    px.y < map.image.height());
    }
    EXPECT_TRUE(Near(At(map, city.spawn_point), app::map_colors::kSpawn));
    // The avenue's way points lie clear of every level's marks.
    int way_points = 0;
    for (const content::WayPoint& w : content::StreetWayPoints(city))
        if (w.position.z > 700) {
            EXPECT_TRUE(Near(At(map, w.position), app::map_colors::kWayPoint));
            ++way_points;
        }
    // Without this count the loop would pass even if no way point lay beyond z 700.
    EXPECT_GT(way_points, 0);
    // One building is sampled, the first over 10 on both sides, so that its centre pixel lies well
    // inside its outline.
    for (const content::CityPiece& p : city.pieces)
        if (p.kind == content::CityPieceKind::kBuilding && p.size.x > 10 && p.size.z > 10) {
            EXPECT_TRUE(Near(At(map, p.center), app::map_colors::kBuilding));
            break;
        }
    // The quarry and its tunnel fit on it too, with the quarry's own network: way points at its
    // road's far end, west of the courses, and along the tunnel.
    const content::QuarryFrame frame = content::QuarryFrameOf(city);
    // The frame is derived from the same city, which puts the quarry in the coordinates the map is
    // read with.
    const content::CityLayout quarry = content::BuildQuarryLayout(frame);
    for (const content::CityPiece& p : quarry.pieces) {
        const Vec2 px = map.Pixel(p.center);
        EXPECT_TRUE(px.x >= 0 && px.y >= 0 && px.x < map.image.width() &&
                    px.y < map.image.height());
    }
    int quarry_points = 0, tunnel_points = 0;
    for (const content::WayPoint& w : content::StreetWayPoints(quarry)) {
        // Points within 20 of either tunnel end do not count as tunnel points. With ends at 100
        // and 300, only x between 120 and 280 does.
        const bool in_tunnel =
            w.position.x > frame.tunnel_west + 20 && w.position.x < frame.tunnel_east - 20;
        if (!in_tunnel && w.position.x > frame.west + 60)
            continue;
        EXPECT_TRUE(Near(At(map, w.position), app::map_colors::kWayPoint))
            << w.position.x << ", " << w.position.z;
        // The conditional yields the counter itself, so the increment lands on whichever group the
        // point belongs to.
        ++(in_tunnel ? tunnel_points : quarry_points);
    }
    EXPECT_GT(quarry_points, 0);
    EXPECT_GT(tunnel_points, 0);
    for (const content::LevelLayout& l : content::BuildLevelLayouts(settings)) {
        const Color c = At(map, l.start);
        EXPECT_TRUE(Near(c, app::map_colors::kParkour) ||
                    Near(c, app::map_colors::kCheckpointRace) || Near(c, app::map_colors::kAIRace))
            << "level " << l.level << " has no start mark";
    }
}

// Returns the exit code, or -1 when the process did not exit normally, so a crash matches neither
// the 0 nor the 1 expected below.
int RunMap(const std::string& path) {
    const std::string cmd =
        std::string(WHEELIE_BINARY) + " --headless --map '" + path + "' >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CityMap, TheMapCommandWritesAPngOrFailsWithoutOne) {
    const std::string path =
        ::testing::TempDir() + "wheelie-map-" + std::to_string(getpid()) + ".png";
    // A picture left by an earlier run must not satisfy the read below.
    std::remove(path.c_str());
    ASSERT_EQ(RunMap(path), 0);
    engine::Texture read;
    ASSERT_TRUE(engine::ReadPng(path, read));
    EXPECT_GT(read.width(), 500);
    EXPECT_GT(read.height(), 500);
    std::remove(path.c_str());
    EXPECT_EQ(
        RunMap(::testing::TempDir() + "no-such-folder-" + std::to_string(getpid()) + "/m.png"), 1);
}

}  // namespace
