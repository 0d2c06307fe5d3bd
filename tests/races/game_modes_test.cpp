#include "races/game_modes.h"

#include <gtest/gtest.h>

#include "engine/world.h"
#include "races/inter_level_info.h"

using namespace races;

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
    EXPECT_EQ(ModeOfLevel(35), gameModes::freeRoam);
    EXPECT_EQ(ModeOfLevel(-1), gameModes::freeRoam);
}

TEST(Levels, RaceCodes) {
    EXPECT_EQ(RaceCodeFor(RaceType::CheckpointRace), race_code::kCheckpoint);
    EXPECT_EQ(RaceCodeFor(RaceType::ParkourRace), race_code::kParkour);
    EXPECT_EQ(RaceCodeFor(RaceType::DriftRace), race_code::kAIRace);  // drift runs as an AI race
    EXPECT_EQ(RaceCodeFor(RaceType::AIRace), race_code::kAIRace);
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
    EXPECT_EQ(InterLevelInfo::instance.get(), &first);
    EXPECT_EQ(InterLevelInfo::instance->levelChoice, 12);
    EXPECT_EQ(world.FindAll<InterLevelInfo>().size(), 1u);
}
