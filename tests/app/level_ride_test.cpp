// Levels started from the command line, as the level select starts them, ridden headless.
#include <gtest/gtest.h>

#include <string>

#include "gate_race_ride.h"

namespace {

// Each level's mode shows its own HUD after the countdown, on the bike asked for (bike 0
// unless --bike says otherwise).
TEST(LevelRide, LevelStartsItsModeOnTheChosenBike) {
    struct Case {
        const char* args;
        const char* bike;
        const char* panel;
        const char* checkpoints;
    };
    const Case cases[] = {
        {" --level 3", "Sparrow", "allParkoutUI", ""},
        {" --level 10", "Sparrow", "allCheckpointModeUI", "0/8"},
        {" --level 24 --bike 4", "Slasher", "allCheckpointModeUI", "0/20"},
        {" --level 27 --bike 2", "Bruiser", "allDriftModeUI", ""},
    };
    for (const Case& c : cases) {
        engine::Json r = gate_ride::Ride("wheelie-level-", "start", 5, "", c.args);
        ASSERT_TRUE(r.is_object()) << c.args;
        EXPECT_EQ(r["bike"], c.bike) << c.args;
        const engine::Json& hud = r["hud"];
        EXPECT_EQ(hud["countdown"], engine::Json({"3", "2", "1", "GO!"})) << c.args;
        EXPECT_TRUE(gate_ride::Has(hud["shown"], c.panel)) << c.args << hud.dump();
        EXPECT_EQ(hud["checkpoints"], c.checkpoints) << c.args;
        // The clock runs from the end of the countdown, 3.3 s in.
        EXPECT_GT(hud["race_timer"].get<double>(), 1) << c.args;
    }
}

}  // namespace
