/*
 * Checks how a level number from 0 to 34 yields its game mode, its on-screen labels and the key of
 * its best time, and how a checkpoint's stored race kind becomes the race manager's code. The last
 * test covers the InterLevelInfo holder, whose static instance carries the chosen mode and level
 * across a scene load.
 */
#include "races/game_modes.h"

#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "races/inter_level_info.h"

using namespace races;

// The cases sit on both ends of each mode's range. Labels count from 1 within the mode while the
// key counts through all levels: level 24 is 24 - 10 + 1 = 15 on screen but 25 in the key.
TEST(Levels, NumberingLabelsAndKeys) {
    struct Case {
        int level;
        gameModes mode;
        const char* label;
        const char* pause;
        const char* key;
    } cases[] = {
        {0, gameModes::parkour, "LEVEL01", "LVL.01", "ppf_Time_01"},
        {9, gameModes::parkour, "LEVEL10", "LVL.10", "ppf_Time_10"},
        {10, gameModes::checkpoint, "LEVEL01", "LVL.01", "ppf_Time_11"},
        {24, gameModes::checkpoint, "LEVEL15", "LVL.15", "ppf_Time_25"},
        {25, gameModes::AIRace, "LEVEL01", "LVL.01", "ppf_Time_26"},
        {34, gameModes::AIRace, "LEVEL10", "LVL.10", "ppf_Time_35"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ModeOfLevel(c.level), c.mode) << c.level;
        EXPECT_EQ(LevelLabel(c.level), c.label) << c.level;
        EXPECT_EQ(PauseLevelLabel(c.level), c.pause) << c.level;
        EXPECT_EQ(BestTimeKey(c.level), c.key) << c.level;
    }
    // Numbers just past either end belong to no race mode.
    EXPECT_EQ(ModeOfLevel(35), gameModes::freeRoam);
    EXPECT_EQ(ModeOfLevel(-1), gameModes::freeRoam);
}

TEST(Levels, RaceCodes) {
    // Checkpoints store their kind as a plain number; the race manager runs on its own code.
    struct Case {
        int32_t stored;
        RaceType type;
        int code;
    };
    const Case cases[] = {
        {0, RaceType::CheckpointRace, 2},
        {1, RaceType::ParkourRace, 1},
        {2, RaceType::DriftRace, 3},  // drift runs as an AI race
        {3, RaceType::AIRace, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Pins the enumerator values, since reordering RaceType would change what the stored
        // numbers mean.
        EXPECT_EQ(static_cast<int32_t>(c.type), c.stored);
        EXPECT_EQ(RaceCodeFor(c.type), c.code);
    }
}

TEST(InterLevelInfo, FirstHolderSurvivesAndDuplicatesRemoveThemselves) {
    engine::World world;
    world.scenes().Register(1, "garage", [](engine::World& w) {
        auto& h = w.CreateObject("holder").AddComponent<InterLevelInfo>();
        h.levelChoice = 99;  // a fresh copy's values must not win
    });
    auto& first = world.CreateObject("holder").AddComponent<InterLevelInfo>();
    first.levelChoice = 12;
    first.gameMode = gameModes::checkpoint;
    world.LoadScene(1);
    world.Frame(0.02f);
    ASSERT_TRUE(InterLevelInfo::instance);
    // Compares addresses, so a new holder with copied values would fail.
    EXPECT_EQ(InterLevelInfo::instance.get(), &first);
    EXPECT_EQ(InterLevelInfo::instance->levelChoice, 12);
    EXPECT_EQ(world.FindAll<InterLevelInfo>().size(), 1u);
}
