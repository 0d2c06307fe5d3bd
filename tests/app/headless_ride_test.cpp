// A headless ride of the riding scene from the command line, read back from its report.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/json.h"

namespace {

std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "wheelie-ride-" + name;
}

// Each ride has its own files: the tests run in parallel.
int Ride(const std::string& timeline, const std::string& report, int bike, int seconds = 20) {
    std::string input = report + ".input.txt";
    std::ofstream(input) << timeline;
    std::string cmd = "XDG_STATE_HOME=" + Temp("state") + " " + WHEELIE_BINARY +
                      " --headless --scene 2 --seconds " + std::to_string(seconds) + " --bike " +
                      std::to_string(bike) + " --data-dir " + report + ".data --input " + input +
                      " --report " + report + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

engine::Json Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return engine::Json::parse(text.str(), nullptr, false);
}

// Full throttle up the middle street and on along the avenue, with a lane change on the way,
// as a thumb would.
constexpr const char* kRide =
    "0.2 control:throttle 1\n"
    "3.0 control:left 1\n3.1 control:left 0\n"
    "3.4 control:right 1\n3.5 control:right 0\n";

TEST(HeadlessRide, TwentySecondsOfThrottleStayOnTheRoadAndReachSpeed) {
    std::string report = Temp("report.json");
    std::remove(report.c_str());
    ASSERT_EQ(Ride(kRide, report, 0), 0);
    engine::Json r = Read(report);
    ASSERT_TRUE(r.is_object()) << "no report";
    EXPECT_EQ(r["bike"], "Sparrow");
    EXPECT_NEAR(r["seconds"].get<double>(), 20, 0.1);
    EXPECT_GE(r["max_speed"].get<double>(), 100);
    EXPECT_GT(r["distance"].get<double>(), 200);
    EXPECT_EQ(r["crashes"].get<int>(), 0);
    // Still on its wheels at road height, between the kerbs of the middle street and avenue
    // (x 164 … 180), and on past the district.
    auto pos = r["position"];
    EXPECT_GT(pos[1].get<double>(), 0.9);
    EXPECT_LT(pos[1].get<double>(), 1.5);
    EXPECT_GT(pos[0].get<double>(), 164);
    EXPECT_LT(pos[0].get<double>(), 180);
    EXPECT_GT(pos[2].get<double>(), 344);
    EXPECT_GE(r["gear"].get<int>(), 1);
}

// Turned off the street at speed into the buildings: the rider is thrown off once, and after the
// rest time the bike stands on its wheels again and rides on.
TEST(HeadlessRide, CrashIntoABuildingAndRecover) {
    std::string report = Temp("crash.json");
    std::remove(report.c_str());
    ASSERT_EQ(Ride("0.2 control:throttle 1\n7.0 control:right 1\n7.6 control:right 0\n", report, 0),
              0);
    engine::Json r = Read(report);
    ASSERT_TRUE(r.is_object()) << "no report";
    EXPECT_EQ(r["crashes"].get<int>(), 1);
    EXPECT_GT(r["position"][1].get<double>(), 0.9);
    EXPECT_LT(r["position"][1].get<double>(), 1.5);
    EXPECT_LT(r["max_speed"].get<double>(), 250);  // never flung off by the recovery
}

// The report's speeds are the speedometer's: over the ground while riding. A bike that settles on
// its springs at the spawn has not moved, and a wreck lying in the road after a crash is not
// riding, however its body jitters.
TEST(HeadlessRide, SpeedsAreGroundSpeedsWhileRiding) {
    std::string still = Temp("still.json");
    std::remove(still.c_str());
    ASSERT_EQ(Ride("# no input\n", still, 0, 3), 0);
    engine::Json r = Read(still);
    ASSERT_TRUE(r.is_object()) << "no report";
    EXPECT_LT(r["max_speed"].get<double>(), 1);

    std::string down = Temp("down.json");
    std::remove(down.c_str());
    // Into the buildings at about 160, then 3 s into the rider's 5 s on the ground.
    ASSERT_EQ(
        Ride("0.2 control:throttle 1\n7.0 control:right 1\n7.6 control:right 0\n", down, 0, 11), 0);
    r = Read(down);
    ASSERT_TRUE(r.is_object()) << "no report";
    ASSERT_EQ(r["crashes"].get<int>(), 1);
    EXPECT_EQ(r["speed"].get<double>(), 0);
    EXPECT_GT(r["max_speed"].get<double>(), 150);
    EXPECT_LT(r["max_speed"].get<double>(), 200);
}

// A right-angle corner at 50 at the first crossing, from the middle of the spawn street into the
// middle of the cross street (z 78 … 94), as a player holds the speed and the steering. The
// throttle axis holds 50: it asks for the back wheel's speed at 50 and no more.
struct Corner {
    int bike;
    float throttle;  // axis value for 50 on this bike's wheels
    float turn_at, turn_for;
};

class HeadlessCorner : public ::testing::TestWithParam<Corner> {};

TEST_P(HeadlessCorner, TakesACityCornerAtFifty) {
    const Corner& c = GetParam();
    std::string report = Temp("corner-" + std::to_string(c.bike) + ".json");
    std::remove(report.c_str());
    std::ostringstream timeline;
    timeline << "0.2 axis:Vertical " << c.throttle << "\n"
             << c.turn_at << " axis:Horizontal 1\n"
             << c.turn_at + c.turn_for << " axis:Horizontal 0\n";
    ASSERT_EQ(Ride(timeline.str(), report, c.bike, 9), 0);
    engine::Json r = Read(report);
    ASSERT_TRUE(r.is_object()) << "no report";
    EXPECT_EQ(r["crashes"].get<int>(), 0);
    EXPECT_GT(r["max_speed"].get<double>(), 48);
    EXPECT_LT(r["max_speed"].get<double>(), 53);
    EXPECT_GT(r["speed"].get<double>(), 45);  // still riding on at about 50
    // Along the cross street, between its kerbs, on the road and not the pavement.
    auto pos = r["position"];
    EXPECT_GT(pos[0].get<double>(), 230);
    EXPECT_GT(pos[2].get<double>(), 79);
    EXPECT_LT(pos[2].get<double>(), 93);
    EXPECT_LT(pos[1].get<double>(), 1.2);
}

INSTANTIATE_TEST_SUITE_P(EveryBike, HeadlessCorner,
                         ::testing::Values(Corner{0, 0.0904f, 3.7f, 1.5f},
                                           Corner{1, 0.0875f, 3.5f, 1.2f},
                                           Corner{2, 0.0848f, 3.5f, 1.1f},
                                           Corner{3, 0.0904f, 3.6f, 1.4f},
                                           Corner{4, 0.0822f, 3.6f, 1.8f}));

TEST(HeadlessRide, SameTimelineSameBikeSameReport) {
    std::string a = Temp("a.json"), b = Temp("b.json");
    ASSERT_EQ(Ride(kRide, a, 3), 0);
    ASSERT_EQ(Ride(kRide, b, 3), 0);
    std::ifstream fa(a), fb(b);
    std::stringstream ta, tb;
    ta << fa.rdbuf();
    tb << fb.rdbuf();
    EXPECT_FALSE(ta.str().empty());
    EXPECT_EQ(ta.str(), tb.str());
}

}  // namespace
