// The HUD's full reset on the real game: ridden off the avenue onto its verge and stopped, the
// developer key G puts the bike on the district's route-network point nearest it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "content/city_layout.h"
#include "content/route_network_builder.h"
#include "engine/core/json.h"

namespace {

std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "wheelie-reset-" + std::to_string(getpid()) + "-" + name;
}

engine::Json Ride(const std::string& timeline, const std::string& name, int seconds) {
    const std::string report = Temp(name + ".json"), input = report + ".input.txt";
    std::remove(report.c_str());
    std::ofstream(input) << timeline;
    const std::string cmd = "XDG_STATE_HOME=" + Temp("state") + " " + WHEELIE_BINARY +
                            " --headless --scene 2 --seconds " + std::to_string(seconds) +
                            " --bike 0 --data-dir " + report + ".data --input " + input +
                            " --report " + report + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return engine::Json::parse(text.str(), nullptr, false);
}

engine::Vec3 Position(const engine::Json& r) {
    const auto& p = r["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

// Up the middle street onto the avenue, a flick right off the road onto the verge, then braked
// to a stop on the grass.
constexpr const char* kOffTheRoad =
    "0.2 control:throttle 1\n"
    "9.0 control:right 1\n9.25 control:right 0\n"
    "9.5 control:throttle 0\n9.5 control:brake 1\n"
    "15.8 control:brake 0\n";

TEST(FullResetRide, PutsTheBikeOffTheRoadOnTheNearestRoadPoint) {
    const engine::Json stopped = Ride(kOffTheRoad, "stopped", 17);
    ASSERT_TRUE(stopped.is_object()) << "no report";
    const engine::Vec3 off = Position(stopped);
    // Past the avenue's kerbs (x 164 … 180), at rest.
    ASSERT_GT(off.x, 182);
    ASSERT_LT(stopped["speed"].get<double>(), 1);

    const engine::Json reset =
        Ride(std::string(kOffTheRoad) + "17.0 key:G 1\n17.1 key:G 0\n", "reset", 20);
    ASSERT_TRUE(reset.is_object()) << "no report";
    engine::Vec3 nearest;
    float best = std::numeric_limits<float>::max();
    for (const content::WayPoint& p : content::StreetWayPoints(content::BuildCityLayout()))
        if (float d = (p.position - off).Length(); d < best) {
            best = d;
            nearest = p.position;
        }
    const engine::Vec3 at = Position(reset);
    EXPECT_NEAR(at.x, nearest.x, 0.1);
    EXPECT_NEAR(at.z, nearest.z, 0.1);
    // Standing on its wheels on the road, not dropped from the way point's height.
    EXPECT_GT(at.y, 0.9);
    EXPECT_LT(at.y, 1.5);
    EXPECT_EQ(reset["crashes"].get<int>(), 0);
}

}  // namespace
