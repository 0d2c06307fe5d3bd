// Jumps in the real binary: up the middle street and over its first ramp, read back from the
// ride report's flights (every time the wheels left the road), jumps (what the HUD judged) and
// wallet.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/json.h"

namespace {

std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "wheelie-air-" + std::to_string(getpid()) + "-" + name;
}

engine::Json Ride(const std::string& name, const std::string& timeline, float seconds, int bike,
                  const std::string& extra = "") {
    const std::string report = Temp(name + ".json"), input = report + ".input.txt";
    std::remove(report.c_str());
    std::ofstream(input) << timeline;
    const std::string cmd = "XDG_STATE_HOME=" + Temp(name + "-state") + " " + WHEELIE_BINARY +
                            " --headless --scene 2 --seconds " + std::to_string(seconds) +
                            " --bike " + std::to_string(bike) + " --data-dir " + report +
                            ".data --input " + input + " --report " + report + extra +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return nullptr;
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return engine::Json::parse(text.str(), nullptr, false);
}

// The spawn street's ramp: its lip is 2.2 m up; at full throttle the rider takes off from it at
// about 5.3 s and over 130.
constexpr const char* kOverTheRamp = "0.2 control:throttle 1\n";

// The jump is timed while airborne and judged on landing; a second after the pop-up its amount is
// in the wallet. Every bike clears it well over a second: AMAZING, 100 on the 500 it starts with.
TEST(AirTimeRide, TheRampJumpIsTimedGradedAndPaidOnEveryBike) {
    for (int bike = 0; bike < 5; ++bike) {
        SCOPED_TRACE("bike " + std::to_string(bike));
        engine::Json r = Ride("ramp-" + std::to_string(bike), kOverTheRamp, 9, bike);
        ASSERT_TRUE(r.is_object()) << "no report";
        ASSERT_EQ(r["flights"].size(), 1u) << r["flights"].dump();
        const engine::Json& flight = r["flights"][0];
        EXPECT_TRUE(flight["armed"].get<bool>());
        ASSERT_EQ(r["jumps"].size(), 1u) << r["jumps"].dump();
        const engine::Json& jump = r["jumps"][0];
        // Timed while airborne and clear of the ground probe: no longer than the wheels were off.
        EXPECT_GT(jump["air_time"].get<double>(), 1.1);
        EXPECT_LT(jump["air_time"].get<double>(), 1.5);
        EXPECT_LE(jump["air_time"].get<double>(), flight["air_time"].get<double>() + 0.02);
        EXPECT_NEAR(jump["seconds"].get<double>(), flight["seconds"].get<double>(), 0.1);
        EXPECT_TRUE(jump["level"].get<bool>());
        EXPECT_EQ(jump["grade"], "AMAZING JUMP!");
        EXPECT_EQ(jump["amount"], "+100$");
        EXPECT_EQ(r["wallet"], 600);
        // Free ride: the race's air time does not grow.
        EXPECT_EQ(r["stats"]["air_time"], 0.0);
    }
}

// Ridden only until just after the landing, the pop-up is still up: nothing paid yet.
TEST(AirTimeRide, TheJumpPaysOnlyWhenItsPopUpCloses) {
    engine::Json r = Ride("early", kOverTheRamp, 7, 0);
    ASSERT_TRUE(r.is_object()) << "no report";
    ASSERT_EQ(r["jumps"].size(), 1u) << r["jumps"].dump();
    EXPECT_EQ(r["jumps"][0]["grade"], "AMAZING JUMP!");
    EXPECT_EQ(r["wallet"], 500);
}

// Level 20 starts 23 m short of the north street's jump, a take-off and a landing behind a gap:
// from that standing start every bike flies the gap, lands on the landing level for a GOOD jump,
// is paid for it and rides on to the next checkpoint, never caught short under the landing.
TEST(AirTimeRide, TheNorthStreetJumpIsClearedFromARaceStartOnEveryBike) {
    for (int bike = 0; bike < 5; ++bike) {
        SCOPED_TRACE("bike " + std::to_string(bike));
        engine::Json r =
            Ride("north-" + std::to_string(bike), kOverTheRamp, 9.5f, bike, " --level 20");
        ASSERT_TRUE(r.is_object()) << "no report";
        ASSERT_EQ(r["jumps"].size(), 1u) << r["jumps"].dump();
        EXPECT_TRUE(r["jumps"][0]["level"].get<bool>());
        EXPECT_EQ(r["jumps"][0]["grade"], "GOOD JUMP!");
        EXPECT_EQ(r["wallet"], 550);
        EXPECT_EQ(r["crashes"], 0);
        EXPECT_EQ(r["hud"]["checkpoints"], "2/16");
        EXPECT_GT(r["position"][0].get<double>(), 120);
        EXPECT_GT(r["speed"].get<double>(), 100);
    }
}

// RESET on the ramp's slope, near its lip: the bike stands at rest there and rolls off the lip
// within 1.5 s of touching down again, so that flight does not count.
TEST(AirTimeRide, AFlightSoonAfterAResetDoesNotCount) {
    engine::Json r = Ride("reset", std::string(kOverTheRamp) + "5.2 control:reset 1\n", 9, 0);
    ASSERT_TRUE(r.is_object()) << "no report";
    bool ramp_flight = false;
    for (const engine::Json& f : r["flights"])
        if (f["seconds"].get<double>() > 5.2 && f["air_time"].get<double>() > 0.2) {
            ramp_flight = true;
            EXPECT_FALSE(f["armed"].get<bool>()) << f.dump();
        }
    EXPECT_TRUE(ramp_flight) << r["flights"].dump();
    EXPECT_EQ(r["jumps"].size(), 0u) << r["jumps"].dump();
}

}  // namespace
