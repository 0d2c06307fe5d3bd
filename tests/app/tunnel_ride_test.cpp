// The tunnel between the district and the quarry on the real game: riding through its area
// changer shows the area the bike left towards and points the full reset at that area's route
// network, both ways; a level that starts in the quarry shows the quarry.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "content/city_layout.h"
#include "content/quarry_layout.h"
#include "content/route_network_builder.h"
#include "engine/core/json.h"
#include "tests/engine/temp_folder.h"

namespace {

constexpr const char* kThroughAndBack = WHEELIE_SOURCE_DATA_DIR "/rides/tunnel-and-back.txt";

std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "wheelie-tunnel-" + std::to_string(getpid()) + "-" + name;
}

// Rides `timeline` headless on bike 0 for `seconds`, from the spawn or with `start` (e.g.
// "--level 0"): the report.
engine::Json Ride(const std::string& timeline, const std::string& name, float seconds,
                  const std::string& start = "--scene 2") {
    const std::string report = Temp(name + ".json"), input = report + ".input.txt";
    std::remove(report.c_str());
    std::ofstream(input) << timeline;
    const std::string cmd = "XDG_STATE_HOME=" + Temp("state") + " " + WHEELIE_BINARY +
                            " --headless " + start + " --seconds " + std::to_string(seconds) +
                            " --bike 0 --data-dir " + report + ".data --input " + input +
                            " --report " + report + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    return engine::Json::parse(test::ReadBytes(report), nullptr, false);
}

engine::Vec3 Position(const engine::Json& r) {
    const auto& p = r["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

const content::CityLayout& District() {
    static const content::CityLayout city = content::BuildCityLayout();
    return city;
}

engine::Vec3 Nearest(const content::CityLayout& area, engine::Vec3 to) {
    engine::Vec3 nearest;
    float best = std::numeric_limits<float>::max();
    for (const content::WayPoint& p : content::StreetWayPoints(area))
        if (float d = (p.position - to).Length(); d < best) {
            best = d;
            nearest = p.position;
        }
    return nearest;
}

TEST(TunnelRide, ThroughTheChangerEachWayShowsThatSideAndItsNetwork) {
    const std::string ride = test::ReadBytes(kThroughAndBack);
    ASSERT_FALSE(ride.empty());
    const float changer_x = content::TunnelChanger(content::QuarryFrameOf(District())).center.x;
    // Before the changer, just past it westwards, stopped in the tunnel's quarry half, and back
    // east past it in reverse.
    struct Case {
        float seconds;
        bool west;
        const char* area;
        const char* network;
    } cases[] = {{16, false, "City", "ZelMesh District"},
                 {20, true, "Quarry", "ZelMesh Quarry"},
                 {26, true, "Quarry", "ZelMesh Quarry"},
                 {30, false, "City", "ZelMesh District"}};
    for (const Case& c : cases) {
        const engine::Json r = Ride(ride, "through", c.seconds);
        ASSERT_TRUE(r.is_object()) << c.seconds;
        const engine::Vec3 at = Position(r);
        EXPECT_EQ(at.x < changer_x, c.west) << c.seconds << " s at x " << at.x;
        EXPECT_EQ(r["hud"]["areas"], engine::Json::array({c.area})) << c.seconds;
        EXPECT_EQ(r["hud"]["route_network"], c.network) << c.seconds;
        EXPECT_EQ(r["crashes"], 0) << c.seconds;
    }
}

// In the tunnel's quarry half, under its roof, the full reset puts the bike on the quarry
// network's nearest point, not the district's.
TEST(TunnelRide, TheFullResetBeyondTheChangerUsesTheQuarrysNetwork) {
    const std::string ride = test::ReadBytes(kThroughAndBack);
    const engine::Json before = Ride(ride, "before-reset", 26);
    ASSERT_TRUE(before.is_object());
    const engine::Vec3 from = Position(before);
    const engine::Json reset =
        Ride(ride + "26.0 control:brake 0\n26.0 key:G 1\n26.1 key:G 0\n", "reset", 27);
    ASSERT_TRUE(reset.is_object());
    const engine::Vec3 quarry_point = Nearest(
                           content::BuildQuarryLayout(content::QuarryFrameOf(District())), from),
                       district_point = Nearest(District(), from);
    ASSERT_GT((quarry_point - district_point).Length(), 5);
    const engine::Vec3 at = Position(reset);
    EXPECT_NEAR(at.x, quarry_point.x, 0.5);
    EXPECT_NEAR(at.z, quarry_point.z, 0.5);
}

// A parkour level starts on its course in the quarry, and the quarry shows.
TEST(TunnelRide, AQuarryLevelShowsTheQuarry) {
    const engine::Json r = Ride("", "level", 2, "--level 0");
    ASSERT_TRUE(r.is_object());
    EXPECT_LT(Position(r).x, content::QuarryFrameOf(District()).east);
    EXPECT_EQ(r["hud"]["areas"], engine::Json::array({"Quarry"}));
    EXPECT_EQ(r["hud"]["route_network"], "ZelMesh Quarry");
}

}  // namespace
