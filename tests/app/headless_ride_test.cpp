// A headless ride of the riding scene from the command line, read back from its report.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/json.h"

namespace {

// Named by process too: another checkout's test run may share the temporary folder.
std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "wheelie-ride-" + std::to_string(getpid()) + "-" + name;
}

// Each ride has its own files: the tests run in parallel.
int Ride(const std::string& timeline, const std::string& report, int bike, float seconds = 20) {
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

// Turned off the street at speed, past the ramp's landing, into the buildings: the rider is
// thrown off once (at about 9 s), and after the rest time the bike stands on its wheels again and
// rides on.
TEST(HeadlessRide, CrashIntoABuildingAndRecover) {
    std::string report = Temp("crash.json");
    std::remove(report.c_str());
    ASSERT_EQ(
        Ride("0.2 control:throttle 1\n7.6 control:right 1\n8.2 control:right 0\n", report, 0, 17),
        0);
    engine::Json r = Read(report);
    ASSERT_TRUE(r.is_object()) << "no report";
    EXPECT_EQ(r["crashes"].get<int>(), 1);
    EXPECT_GT(r["speed"].get<double>(), 20);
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

// A 9 s headless ride of bike 0 on a screen of `w` × `h` pixels.
int RideOnScreen(const std::string& timeline, const std::string& report, int w, int h) {
    std::string input = report + ".input.txt";
    std::ofstream(input) << timeline;
    std::string cmd = "XDG_STATE_HOME=" + Temp("state") + " " + WHEELIE_BINARY +
                      " --headless --scene 2 --seconds 9 --bike 0 --resolution " +
                      std::to_string(w) + "x" + std::to_string(h) + " --data-dir " + report +
                      ".data --input " + input + " --report " + report + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two thumbs on the screen, headless: GAS held by one finger while the other taps the left
// arrow and then the right one for a lane change, then lets go to roll on over the spawn street's
// ramp. The fingers land where a window of each size
// shows the controls, and the ride is the one the named controls give with the same timing.
TEST(HeadlessRide, TwoFingerTouchRidesAtEveryScreenSize) {
    struct Screen {
        int w, h;
    };
    for (Screen s : {Screen{1280, 720}, Screen{1920, 1080}, Screen{2340, 1080}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // The controls are laid out on a 1080-high canvas scaled to the screen's height.
        const double k = s.h / 1080.0;
        const std::string gas = std::to_string(s.w - 131 * k) + " " + std::to_string(s.h - 164 * k);
        const std::string left = std::to_string(131 * k) + " " + std::to_string(s.h - 131 * k);
        const std::string right = std::to_string(357 * k) + " " + std::to_string(s.h - 131 * k);
        const std::string touch = "0.5 pointer:1 down " + gas + "\n3.0 pointer:2 down " + left +
                                  "\n3.2 pointer:2 up " + left + "\n3.4 pointer:2 down " + right +
                                  "\n3.62 pointer:2 up " + right + "\n3.8 pointer:1 up " + gas +
                                  "\n";
        const std::string named =
            "0.5 control:throttle 1\n3.0 control:left 1\n3.2 control:left 0\n3.4 control:right "
            "1\n3.62 control:right 0\n3.8 control:throttle 0\n";
        const std::string a = Temp("touch-" + std::to_string(s.w) + ".json");
        const std::string b = Temp("named-" + std::to_string(s.w) + ".json");
        ASSERT_EQ(RideOnScreen(touch, a, s.w, s.h), 0);
        ASSERT_EQ(RideOnScreen(named, b, s.w, s.h), 0);
        engine::Json ra = Read(a), rb = Read(b);
        ASSERT_TRUE(ra.is_object() && rb.is_object()) << "no report";
        EXPECT_GT(ra["distance"].get<double>(), 60);
        EXPECT_NEAR(ra["distance"].get<double>(), rb["distance"].get<double>(), 2);
        for (int axis : {0, 2})
            EXPECT_NEAR(ra["position"][axis].get<double>(), rb["position"][axis].get<double>(), 1);
    }
}

// No display and no --headless: the game says so in one line and rides headless (the fixed
// 1/60 s step shows in the report's time), with nothing from a failed window on the terminal.
TEST(HeadlessRide, WithoutADisplayTheRideGoesHeadlessQuietly) {
    const std::string report = Temp("nodisplay.json"), err = report + ".err";
    std::remove(report.c_str());
    std::string cmd =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_STATE_HOME=" + Temp("state") +
        " " + WHEELIE_BINARY + " --scene 2 --frames 90 --data-dir " + report + ".data --report " +
        report + " >/dev/null 2>" + err;
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("No display found: running headless"), std::string::npos);
    for (const char* noise : {"XDG_RUNTIME_DIR", "ERROR", "ALSA", "error"})
        EXPECT_EQ(text.str().find(noise), std::string::npos) << noise << " in:\n" << text.str();
    engine::Json r = Read(report);
    ASSERT_TRUE(r.is_object()) << "no report";
    EXPECT_DOUBLE_EQ(r["seconds"].get<double>(), 1.5);
}

}  // namespace

namespace {

// A timeline from data/rides, ridden headless for `seconds` on `bike`; the report, or null.
engine::Json RideTimeline(const std::string& timeline, int bike, float seconds,
                          const std::string& tag) {
    // Each ride its own files: a ride's saved state must not carry over into the next one.
    std::string report = Temp(tag + "-" + timeline + "-" + std::to_string(bike) + "-" +
                              std::to_string(seconds) + ".json");
    std::remove(report.c_str());
    std::string cmd = "XDG_STATE_HOME=" + Temp("state") + " " + WHEELIE_BINARY +
                      " --headless --scene 2 --seconds " + std::to_string(seconds) + " --bike " +
                      std::to_string(bike) + " --data-dir " + report + ".data --input " +
                      WHEELIE_SOURCE_DATA_DIR "/rides/" + timeline + " --report " + report +
                      " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return nullptr;
    return Read(report);
}

// Root height of a bike standing or riding on its wheels on the road or a pavement.
constexpr double kOnWheelsLow = 0.9, kOnWheelsHigh = 1.5;

}  // namespace

// RESET, and the rescue key, stand the bike on the road at once, upright and at rest, where it
// was (or on the road it just rode): no sinking into the road and no fall through it.
TEST(HeadlessRide, ResetAndRescueStandTheBikeOnTheRoad) {
    struct Sample {
        float seconds;
        double z_min, z_max;  // where along the middle street the bike must be
        double speed_max;
    };
    struct Case {
        const char* timeline;
        std::vector<Sample> samples;
    } cases[] = {
        // Put back on its spot, then the held throttle takes it on up the street.
        {"reset-at-the-spawn.txt", {{1.05f, 21, 22, 1}, {3, 21, 22, 5}}},
        {"reset-while-riding.txt",
         {{7.6f, 238.5, 241.5, 1}, {9, 240, 266, 100}, {14, 280, 600, 1000}}},
        // Back on the last few metres it rode, never ahead of where it was (228.7 m).
        {"rescue-while-riding.txt",
         {{7.4f, 195, 228.7, 1}, {9, 197, 250, 100}, {14, 235, 600, 1000}}},
    };
    for (const Case& c : cases)
        for (const Sample& s : c.samples) {
            engine::Json r = RideTimeline(c.timeline, 0, s.seconds, "reset");
            ASSERT_TRUE(r.is_object()) << c.timeline;
            auto pos = r["position"];
            const std::string at =
                std::string(c.timeline) + " at " + std::to_string(s.seconds) + " s";
            EXPECT_GT(pos[1].get<double>(), kOnWheelsLow) << at;
            EXPECT_LT(pos[1].get<double>(), kOnWheelsHigh) << at;
            EXPECT_NEAR(pos[0].get<double>(), 172, 2) << at;  // in its lane, facing up the street
            EXPECT_GE(pos[2].get<double>(), s.z_min) << at;
            EXPECT_LE(pos[2].get<double>(), s.z_max) << at;
            EXPECT_LE(r["speed"].get<double>(), s.speed_max) << at;
        }
}

// Every way off the city ends at a barrier or a wall of buildings, with the bike still on the
// ground inside: the avenue's far end, the street behind the spawn, the end of a cross street.
TEST(HeadlessRide, TheWorldsEdgesStopTheBike) {
    struct Case {
        const char* timeline;
        int bike;
        float seconds;
        double x_min, x_max, z_min, z_max;
    } cases[] = {
        {"avenue-end.txt", 0, 45, 140, 204, 1300, 1553},
        {"avenue-end.txt", 3, 45, 140, 204, 1300, 1553},
        {"reverse-off-the-spawn.txt", 0, 25, 164, 180, -13.5, 0},
        {"east-off-the-district.txt", 0, 30, 200, 357.5, 0, 140},
        {"east-off-the-district.txt", 1, 30, 200, 357.5, 0, 140},
    };
    for (const Case& c : cases) {
        engine::Json r = RideTimeline(c.timeline, c.bike, c.seconds, "edge");
        ASSERT_TRUE(r.is_object()) << c.timeline;
        auto pos = r["position"];
        const std::string at = std::string(c.timeline) + " on bike " + std::to_string(c.bike);
        EXPECT_GT(pos[1].get<double>(), kOnWheelsLow) << at;
        EXPECT_LT(pos[1].get<double>(), kOnWheelsHigh) << at;
        EXPECT_GE(pos[0].get<double>(), c.x_min) << at;
        EXPECT_LE(pos[0].get<double>(), c.x_max) << at;
        EXPECT_GE(pos[2].get<double>(), c.z_min) << at;
        EXPECT_LE(pos[2].get<double>(), c.z_max) << at;
    }
}

// Stopping just past a gate keeps its offer on screen, with the reward in coins; riding on
// clearly away takes it off.
TEST(HeadlessRide, AGatesOfferStaysUpUntilTheRiderRidesAway) {
    struct Case {
        float seconds;
        const char* offer;
    } cases[] = {{10, "800 COINS"}, {14, "800 COINS"}, {16, ""}};
    for (const Case& c : cases) {
        engine::Json r = RideTimeline("gate-offer.txt", 0, c.seconds, "gate");
        ASSERT_TRUE(r.is_object());
        EXPECT_EQ(r["offer"], c.offer) << c.seconds << " s";
    }
}

// Letting go of the throttle at about 130, just before the spawn street's ramp, slows the bike
// gently (engine braking, about 0.2 g), and the brake stops it hard once it is back on the road
// (a bike at rest staying put is the still ride above).
TEST(HeadlessRide, CoastingSlowsGentlyAndOnlyTheBrakeStopsHard) {
    const std::string coast = Temp("coast.json"), brake = Temp("brake.json");
    ASSERT_EQ(Ride("0.2 control:throttle 1\n5.0 control:throttle 0\n", coast, 0, 8.3f), 0);
    ASSERT_EQ(Ride("0.2 control:throttle 1\n5.0 control:throttle 0\n5.0 control:brake 1\n"
                   "8.3 control:brake 0\n",
                   brake, 0, 8.3f),
              0);
    engine::Json c = Read(coast), b = Read(brake);
    ASSERT_TRUE(c.is_object() && b.is_object()) << "no report";
    EXPECT_GT(c["max_speed"].get<double>(), 125);
    // Airborne from about 5.2 s to 6.4 s, then 2 s on the road: coasting loses 5 … 25 in all, the
    // ramp's climb included (0.07 … 0.35 g); 2 s of braking on the road all but stops it.
    EXPECT_GT(c["speed"].get<double>(), c["max_speed"].get<double>() - 25);
    EXPECT_LT(c["speed"].get<double>(), c["max_speed"].get<double>() - 5);
    EXPECT_LT(b["speed"].get<double>(), 30);
    EXPECT_GT(c["position"][2].get<double>(), b["position"][2].get<double>() + 20);
}

// Two laps round the block east of the spawn, turning right at each corner: on the road all the
// way (between the kerbs of each side at a lap's quarter marks), no crash, and stopped back in the
// spawn street after about 690 m.
TEST(HeadlessRide, CityLapsStayOnTheRoad) {
    struct Sample {
        float seconds;
        double x_min, x_max, z_min, z_max;
    } samples[] = {
        {10, 180, 258, 78, 94}, {20, 250, 266, 0, 86},  {27, 172, 258, -8, 8},
        {33, 164, 180, 0, 86},  {40, 180, 258, 78, 94}, {72, 164, 180, 0, 86},
    };
    for (const Sample& s : samples) {
        engine::Json r = RideTimeline("city-laps.txt", 0, s.seconds, "laps");
        ASSERT_TRUE(r.is_object()) << s.seconds << " s";
        auto pos = r["position"];
        EXPECT_EQ(r["crashes"].get<int>(), 0) << s.seconds << " s";
        EXPECT_GT(pos[1].get<double>(), kOnWheelsLow) << s.seconds << " s";
        EXPECT_LT(pos[1].get<double>(), kOnWheelsHigh) << s.seconds << " s";
        EXPECT_GE(pos[0].get<double>(), s.x_min) << s.seconds << " s";
        EXPECT_LE(pos[0].get<double>(), s.x_max) << s.seconds << " s";
        EXPECT_GE(pos[2].get<double>(), s.z_min) << s.seconds << " s";
        EXPECT_LE(pos[2].get<double>(), s.z_max) << s.seconds << " s";
        if (s.seconds == 72) {
            EXPECT_GT(r["distance"].get<double>(), 650);
        }
    }
}
