// AI races ridden headless by the real binary (--level), read back from their reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gate_race_ride.h"

namespace {

constexpr const char* kPrefix = "wheelie-ai-race-";

// The autopilot against the opponent of the second AI race on the fast Mamba is at the finish
// first and wins; against the last one's on the slow Sparrow the opponent is, and the rider's
// own finish loses the race and freezes the world. The win pays level 26's first completion
// (rewards 1150 / 440 / 220, no resets, no nitro) and stores its time; the loss pays and stores
// nothing.
TEST(AIRaceRide, TheRidersFinishDecidesWinOrLoss) {
    struct Case {
        int level;
        const char* bike;
        const char* state;
        const char* screen;
        int place;
        bool frozen;
        int coins;
        // A few seconds past the finish and its result; a won ride stops before the bike,
        // rolling on past the finish, meets a ramp and is paid for a jump.
        float seconds;
    };
    const Case cases[] = {
        {26, "3", "won", "raceEndPrompt_Drift", 1, false, 1315, 28},
        {34, "0", "lost", "driftLose_Screen", 2, true, 0, 80},
    };
    for (const Case& c : cases) {
        const std::string args =
            " --level " + std::to_string(c.level) + " --autopilot --bike " + c.bike;
        const std::string name = std::string("decided-") + c.bike;
        // A first completion: no progress left from an earlier run.
        std::filesystem::remove_all(::testing::TempDir() + kPrefix + name + ".data");
        engine::Json r = gate_ride::Ride(kPrefix, name, c.seconds, "", args);
        ASSERT_TRUE(r.is_object()) << args;
        const engine::Json& race = r["race"];
        EXPECT_EQ(race["mode"], "ai") << args;
        EXPECT_EQ(race["level"], c.level) << args;
        EXPECT_EQ(race["state"], c.state) << args;
        EXPECT_EQ(race["place"], c.place) << args;
        EXPECT_TRUE(gate_ride::Has(r["hud"]["shown"], c.screen)) << args << r["hud"].dump();
        // The clock stopped at the finish, well inside the ride.
        const double finish = race["time"].get<double>();
        EXPECT_GT(finish, 10) << args;
        EXPECT_LT(finish, c.seconds - 5) << args;
        EXPECT_EQ(race["coins"], c.coins) << args;
        // On top of a new player's 500 coins.
        EXPECT_EQ(race["wallet"], 500 + c.coins) << args;
        if (c.coins > 0) {
            EXPECT_NEAR(race["best_time_after"].get<double>(), finish, 1e-3) << args;
            EXPECT_GE(race["stars"].get<int>(), 1) << args;
        } else {
            EXPECT_TRUE(race["best_time_after"].is_null()) << args;
            EXPECT_EQ(race["stars"], 0) << args;
        }
        // A loss stops the game's time with it; after a win the ride goes on.
        const double seconds = r["seconds"].get<double>();
        EXPECT_EQ(seconds < c.seconds - 1, c.frozen) << args;
        // Stopped at the finish, the clock has counted once per frame from the go: the AI rider
        // under the autopilot leaves the rider's clock to its manager.
        if (c.frozen) {
            EXPECT_LT(finish, 1.3 * seconds) << args;
        }
    }
}

// The opponent of an AI race is drawn at random, but a headless ride draws it alike every run:
// the last race, where the two opponents end it differently, reports the same each time.
TEST(AIRaceRide, AHeadlessRaceIsTheSameRideEveryRun) {
    const std::string args = " --level 34 --autopilot --bike 3";
    std::string first;
    for (int run = 0; run < 4; ++run) {
        const std::string name = "same-" + std::to_string(run);
        std::filesystem::remove_all(::testing::TempDir() + kPrefix + name + ".data");
        const engine::Json r = gate_ride::Ride(kPrefix, name, 50, "", args);
        ASSERT_TRUE(r.is_object());
        if (run == 0)
            first = r.dump();
        else
            EXPECT_EQ(r.dump(), first) << "run " << run;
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
