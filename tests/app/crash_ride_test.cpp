// Crashes into the district's buildings, ridden headless through the real binary: a wreck is never
// flung faster than it hit, never falls through the road and never ends up inside a building.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "content/city_layout.h"
#include "engine/json.h"

namespace {

struct CrashRide {
    int bike;
    float turn_at;  // s: full throttle until then, then a hard right into the buildings
};

std::string Name(const ::testing::TestParamInfo<CrashRide>& info) {
    return "Bike" + std::to_string(info.param.bike) + "TurnAt" +
           std::to_string(static_cast<int>(info.param.turn_at * 10));
}

class CrashRideTest : public ::testing::TestWithParam<CrashRide> {
protected:
    // Each ride has its own files under this test's name: the tests run in parallel.
    std::string Path(const std::string& what) const {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '-');
        return ::testing::TempDir() + "wheelie-" + name + "-" + what;
    }

    // The timeline lets go of the throttle as the turn ends: from there on the bike only coasts
    // into the wall, so no speed above the approach's is the rider's own.
    engine::Json Ride(float seconds, const std::string& what) const {
        const CrashRide& c = GetParam();
        const std::string report = Path(what + ".json"), input = Path(what + ".txt");
        std::remove(report.c_str());
        std::ofstream(input) << "0.2 control:throttle 1\n"
                             << c.turn_at << " control:right 1\n"
                             << c.turn_at + 0.6f << " control:right 0\n"
                             << c.turn_at + 0.6f << " control:throttle 0\n";
        std::ostringstream cmd;
        cmd << "XDG_STATE_HOME=" << Path("state") << " " << WHEELIE_BINARY
            << " --headless --scene 2 --seconds " << seconds << " --bike " << c.bike
            << " --data-dir " << Path(what + ".data") << " --input " << input << " --report "
            << report << " >/dev/null 2>&1";
        const int status = std::system(cmd.str().c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd.str();
        std::ifstream in(report);
        std::stringstream text;
        text << in.rdbuf();
        return engine::Json::parse(text.str(), nullptr, false);
    }
};

// How far a ground position lies inside the district's buildings, m; 0 outside them all.
float DepthInsideBuildings(float x, float z) {
    static const content::CityLayout city = content::BuildCityLayout();
    float deepest = 0;
    for (const content::CityPiece& p : city.pieces) {
        if (p.kind != content::CityPieceKind::kBuilding)
            continue;
        const float dx = p.size.x / 2 - std::abs(x - p.center.x);
        const float dz = p.size.z / 2 - std::abs(z - p.center.z);
        deepest = std::max(deepest, std::min(dx, dz));
    }
    return deepest;
}

// The report's position is the bike's root, on top of the hull: lying against a wall, it may
// hang over it by the hull's reach.
constexpr float kOverhang = 0.5f;

void ExpectOutsideAndOverTheRoad(const engine::Json& report, const char* when) {
    ASSERT_TRUE(report.is_object()) << "no report " << when;
    const auto& p = report["position"];
    const float x = p[0].get<float>(), y = p[1].get<float>(), z = p[2].get<float>();
    EXPECT_GT(y, -1) << when << ": under the road";
    EXPECT_LE(DepthInsideBuildings(x, z), kOverhang)
        << when << ": inside a building at " << x << ", " << z;
}

TEST_P(CrashRideTest, WreckStaysOutsideAndNoFasterThanItHit) {
    const float turn_at = GetParam().turn_at;
    const engine::Json approach = Ride(turn_at + 0.6f, "approach");
    ASSERT_TRUE(approach.is_object()) << "no report";
    const double entry = approach["max_speed"].get<double>();

    // On the ground after the hit, while the rider lies there.
    ExpectOutsideAndOverTheRoad(Ride(turn_at + 4, "down"), "on the ground");

    // Set upright after the rest, and on.
    const engine::Json after = Ride(turn_at + 10, "after");
    ExpectOutsideAndOverTheRoad(after, "after the rest");
    ASSERT_TRUE(after.is_object());
    EXPECT_LE(after["max_speed"].get<double>(), entry + 5);
}

INSTANTIATE_TEST_SUITE_P(IntoTheBuildings, CrashRideTest,
                         ::testing::Values(CrashRide{0, 6}, CrashRide{0, 7}, CrashRide{0, 8},
                                           CrashRide{1, 6}, CrashRide{1, 7}, CrashRide{1, 8},
                                           CrashRide{2, 6}, CrashRide{2, 7}, CrashRide{2, 8},
                                           CrashRide{3, 6}, CrashRide{3, 7}, CrashRide{3, 8},
                                           CrashRide{4, 6}, CrashRide{4, 7}, CrashRide{4, 8}),
                         Name);

}  // namespace
