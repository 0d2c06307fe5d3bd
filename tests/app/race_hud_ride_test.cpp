// Accepting a gate's race in the real binary: the countdown runs on the HUD, then the race
// clock counts and the timer and checkpoint count stay at the top.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/json.h"
#include "tests/app/gate_race_ride.h"

namespace {

using gate_ride::Has;

engine::Json RideFor(const std::string& name, float seconds, const std::string& extra = "") {
    return gate_ride::Ride("wheelie-race-hud-", name, seconds, gate_ride::kAcceptGate, extra);
}

TEST(RaceHudRide, AcceptedGateCountsDownThenTheClockRuns) {
    // Mid-countdown: the panel is up, the clock has not started.
    engine::Json early = RideFor("early", 11.5f);
    ASSERT_TRUE(early.is_object() && early.contains("hud"));
    EXPECT_TRUE(Has(early["hud"]["shown"], "countDownScreen")) << early["hud"].dump();
    EXPECT_FALSE(Has(early["hud"]["shown"], "raceStartPrompt"));
    EXPECT_EQ(early["hud"]["race_timer"], 0.0);

    engine::Json a = RideFor("a", 15);
    engine::Json b = RideFor("b", 17);
    ASSERT_TRUE(a.is_object() && b.is_object());
    const engine::Json& hud = a["hud"];
    EXPECT_EQ(hud["countdown"], engine::Json::parse(R"(["3", "2", "1", "GO!"])")) << hud.dump();
    EXPECT_FALSE(Has(hud["shown"], "countDownScreen"));
    EXPECT_TRUE(Has(hud["shown"], "allCheckpointModeUI") || Has(hud["shown"], "allParkoutUI"));
    EXPECT_EQ(hud["timer"].get<std::string>().rfind("TIMER: ", 0), 0u) << hud["timer"];
    EXPECT_GT(hud["race_timer"].get<double>(), 0.5);
    // Two seconds later the clock has moved on (a physics step a frame), and the timer text too.
    const double gained = b["hud"]["race_timer"].get<double>() - hud["race_timer"].get<double>();
    EXPECT_GT(gained, 1.5);
    EXPECT_LT(gained, 3);
    EXPECT_NE(b["hud"]["timer"], hud["timer"]);
    // Released into first gear by the countdown.
    EXPECT_GE(a["gear"].get<int>(), 1);
}

TEST(RaceHudRide, TheTutorialHoldsTheRideUntilItsLastPage) {
    // Asked for headless, the tutorial stops the game a second in; nothing moves without NEXT.
    engine::Json r = RideFor("tutorial", 8, " --tutorial on");
    ASSERT_TRUE(r.is_object());
    EXPECT_TRUE(Has(r["hud"]["shown"], "tutorialInterface")) << r["hud"].dump();
    EXPECT_LT(r["distance"].get<double>(), 10);
}

}  // namespace
