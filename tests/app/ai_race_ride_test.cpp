// AI races ridden headless by the real binary (--level), read back from their reports.
#include <gtest/gtest.h>

#include <string>

#include "gate_race_ride.h"

namespace {

constexpr const char* kPrefix = "wheelie-ai-race-";

// The autopilot against the opponent of the first AI race: on the fast Mamba it is at the finish
// first and wins; on the slow Sparrow the opponent is, and the rider's own finish loses the race
// and freezes the world.
TEST(AIRaceRide, TheRidersFinishDecidesWinOrLoss) {
    struct Case {
        const char* bike;
        const char* state;
        const char* screen;
        int place;
        bool frozen;
    };
    const Case cases[] = {
        {"3", "won", "raceEndPrompt_Drift", 1, false},
        {"0", "lost", "driftLose_Screen", 2, true},
    };
    constexpr float kSeconds = 60;
    for (const Case& c : cases) {
        const std::string args = std::string(" --level 25 --autopilot --bike ") + c.bike;
        engine::Json r =
            gate_ride::Ride(kPrefix, std::string("decided-") + c.bike, kSeconds, "", args);
        ASSERT_TRUE(r.is_object()) << args;
        const engine::Json& race = r["race"];
        EXPECT_EQ(race["mode"], "ai") << args;
        EXPECT_EQ(race["level"], 25) << args;
        EXPECT_EQ(race["state"], c.state) << args;
        EXPECT_EQ(race["place"], c.place) << args;
        EXPECT_TRUE(gate_ride::Has(r["hud"]["shown"], c.screen)) << args << r["hud"].dump();
        // The clock stopped at the finish, well inside the ride.
        const double finish = race["time"].get<double>();
        EXPECT_GT(finish, 10) << args;
        EXPECT_LT(finish, kSeconds - 10) << args;
        // A loss stops the game's time with it; after a win the ride goes on.
        const double seconds = r["seconds"].get<double>();
        EXPECT_EQ(seconds < kSeconds - 1, c.frozen) << args;
        // Stopped at the finish, the clock has counted once per frame from the go: the AI rider
        // under the autopilot leaves the rider's clock to its manager.
        if (c.frozen) {
            EXPECT_LT(finish, 1.3 * seconds) << args;
        }
    }
}

// Every AI race of the district is ridden to its finish by the autopilot and decided there.
TEST(AIRaceRide, TheAutopilotRidesEveryAIRaceToItsFinish) {
    for (int level = 25; level <= 34; ++level) {
        const std::string args = " --level " + std::to_string(level) + " --autopilot --bike 3";
        engine::Json r = gate_ride::Ride(kPrefix, "every-" + std::to_string(level), 150, "", args);
        ASSERT_TRUE(r.is_object()) << args;
        EXPECT_NE(r["race"]["state"], "running") << args << r["race"].dump();
        EXPECT_EQ(r["autopilot"]["route"], "Level_" + std::to_string(level) + "_Route");
    }
}

// Level 27 starts heading west with two blocks of street behind it. Turned round at the go and
// ridden east, the rider first closes on nothing and gets no warning; once more than 150 m
// further from the first checkpoint than at the start, the wrong-way warning shows.
TEST(AIRaceRide, RidingTheWrongWayShowsTheWarning) {
    const std::string turn_back =
        "3.4 control:throttle 1\n3.4 control:left 1\n"
        "4.2 control:throttle 0\n4.6 control:throttle 1\n"
        "5.0 control:throttle 0\n5.4 control:throttle 1\n"
        "5.8 control:throttle 0\n6.2 control:throttle 1\n6.3 control:left 0\n";
    engine::Json early = gate_ride::Ride(kPrefix, "wrong-early", 10, turn_back, " --level 27");
    engine::Json late = gate_ride::Ride(kPrefix, "wrong-late", 16, turn_back, " --level 27");
    ASSERT_TRUE(early.is_object() && late.is_object());
    EXPECT_TRUE(gate_ride::Has(early["hud"]["shown"], "allDriftModeUI"));
    EXPECT_FALSE(gate_ride::Has(early["hud"]["shown"], "wrongSideDrift"));
    EXPECT_TRUE(gate_ride::Has(late["hud"]["shown"], "wrongSideDrift"));
    EXPECT_GT(late["position"][0].get<double>(), early["position"][0].get<double>() + 50);
}

}  // namespace
