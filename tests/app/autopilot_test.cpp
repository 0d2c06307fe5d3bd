// The AI rider riding the rider's bike headless (--autopilot), read back from the ride report.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/json.h"

namespace {

std::string Temp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "wheelie-autopilot-" + info->name();
}

engine::Json Autopilot(int seconds) {
    const std::string base = Temp(), report = base + ".json";
    const std::string cmd = "XDG_STATE_HOME=" + base + ".state " + WHEELIE_BINARY +
                            " --headless --autopilot --seconds " + std::to_string(seconds) +
                            " --data-dir " + base + ".data --report " + report + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return engine::Json::parse(text.str(), nullptr, false);
}

}  // namespace

// Up the first street to its braking nodes, round the corner at the top and on: the rider has
// ridden past the corner's nodes on the road, not just rolled off the start.
TEST(Autopilot, RidesTheLongestRouteRoundItsFirstCorner) {
    engine::Json r = Autopilot(30);
    ASSERT_TRUE(r.is_object());
    ASSERT_TRUE(r.contains("autopilot"));
    EXPECT_EQ(r["autopilot"]["route"], "Longest");
    EXPECT_GT(r["autopilot"]["node"].get<int>(), 30);
    EXPECT_GT(r["autopilot"]["nodes"].get<int>(), 200);
    EXPECT_FALSE(r["autopilot"]["completed"].get<bool>());
    EXPECT_GT(r["distance"].get<double>(), 400.0);
    // Fast on the straights, braking in time for the corners.
    EXPECT_GT(r["max_speed"].get<double>(), 120.0);
}

TEST(Autopilot, AbsentWithoutTheFlag) {
    const std::string base = Temp(), report = base + ".json";
    const std::string cmd = "XDG_STATE_HOME=" + base + ".state " + WHEELIE_BINARY +
                            " --headless --scene 2 --bike 0 --seconds 2 --data-dir " + base +
                            ".data --report " + report + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    engine::Json r = engine::Json::parse(text.str(), nullptr, false);
    ASSERT_TRUE(r.is_object());
    EXPECT_FALSE(r.contains("autopilot"));
}
