// Leaving a race from the pause menu in the real binary: the race HUD goes, the world runs at
// normal speed again and the bike rides on from where it stood.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/json.h"
#include "tests/app/gate_race_ride.h"

namespace {

// Files of a ride are named after the test, so the cases never share one.
std::string Prefix() {
    return std::string("wheelie-race-leave-") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-";
}

// The gate timeline, a tap on the offer's START button (1280×720 window), then the pause menu
// opened once the race runs.
const std::string kAcceptAndPause = std::string(gate_ride::kAcceptGate) +
                                    "15.0  key:Escape 1\n"
                                    "15.1  key:Escape 0\n";
// LEAVE RACE, the second button of the free-ride pause menu.
constexpr const char* kTapLeave =
    "16.0  pointer:1 down 640 356\n"
    "16.1  pointer:1 up 640 356\n";
constexpr const char* kThrottleAfter = "17.0  control:throttle  1\n";

engine::Json RideFor(const std::string& name, float seconds, const std::string& timeline) {
    return gate_ride::Ride(Prefix(), name, seconds, timeline);
}

using gate_ride::Has;

double Travel(const engine::Json& a, const engine::Json& b) {
    double sum = 0;
    for (int i : {0, 2}) {
        const double d = b["position"][i].get<double>() - a["position"][i].get<double>();
        sum += d * d;
    }
    return std::sqrt(sum);
}

TEST(RaceLeaveRide, LeavingFromThePauseMenuEndsTheRaceAndTheBikeRidesOn) {
    // The menu is open over a running race: the world stands still.
    engine::Json paused = RideFor("paused", 15.8f, kAcceptAndPause);
    ASSERT_TRUE(paused.is_object() && paused.contains("hud"));
    ASSERT_TRUE(Has(paused["hud"]["shown"], "pauseUI")) << paused["hud"].dump();
    ASSERT_GT(paused["hud"]["race_timer"].get<double>(), 0.5);
    EXPECT_EQ(paused["hud"]["timer"].get<std::string>().rfind("TIMER: ", 0), 0u);

    const std::string leave = std::string(kAcceptAndPause) + kTapLeave + kThrottleAfter;
    engine::Json left = RideFor("left", 17.0f, leave);
    engine::Json rode = RideFor("rode", 20.0f, leave);
    ASSERT_TRUE(left.is_object() && rode.is_object());
    for (const engine::Json* r : {&left, &rode}) {
        const engine::Json& shown = (*r)["hud"]["shown"];
        for (const char* group : {"pauseUI", "allCheckpointModeUI", "allParkoutUI",
                                  "allDriftModeUI", "countDownScreen"})
            EXPECT_FALSE(Has(shown, group)) << group << " " << shown.dump();
        EXPECT_EQ((*r)["hud"]["race_timer"], 0.0);
        // Out of the race the clock has nothing to show: no stale time, no empty panel.
        EXPECT_EQ((*r)["hud"]["timer"], "") << (*r)["hud"].dump();
    }
    // Every start shows again: the one the bike stands in offers its race once more.
    EXPECT_TRUE(Has(left["hud"]["shown"], "raceStartPrompt")) << left["hud"].dump();
    EXPECT_NE(left["offer"], "");
    // The bike left where it stood, and time runs: three seconds of throttle carry it away.
    EXPECT_LT(Travel(paused, left), 2) << left.dump();
    EXPECT_GT(Travel(left, rode), 10) << rode.dump();
}

}  // namespace
