/*
 * Starts the race scene in different ways and checks which level, race code, bike and start
 * markers result. SceneOptions stand for the rider's choices, RaceScene builds the scene from
 * them, and Run lets the start code act before anything is read. The later tests take the other
 * ways in: free ride, no holder, level numbers without a start, and the developer keys.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "race_scene.h"

using namespace race_test;

TEST(LevelStart, SceneStartRunsTheChosenModeAndLevel) {
    struct Case {
        races::gameModes mode;
        int level;
        uint8_t code;
        const char* log;
    } cases[] = {
        {races::gameModes::checkpoint, 11, races::race_code::kCheckpoint,
         "Selected Checkpoint Level : Start_11"},
        {races::gameModes::parkour, 4, races::race_code::kParkour, nullptr},
        {races::gameModes::AIRace, RaceScene::kAILevel, races::race_code::kAIRace,
         "Selected Ai Race  Level : Start_27"},
    };
    for (auto& c : cases) {
        // The capture exists before the scene does, so messages logged during the start are caught
        // too.
        engine::LogCapture log;
        SceneOptions options;
        options.mode = c.mode;
        options.level = c.level;
        // The second bike is chosen so that a start which ignored the choice and kept the first
        // would fail.
        options.bike_choice = 1;
        RaceScene scene(options);
        scene.Run(0.1f);
        auto& cr = scene.cr();
        EXPECT_EQ(scene.cs->currentBike.get(), scene.bikes[1].control);
        EXPECT_FALSE(scene.bikes[0].root->active_self());
        EXPECT_EQ(scene.camera->target.get(), scene.bikes[1].root);
        EXPECT_EQ(scene.wom->lastPlayedLevel, c.level);
        EXPECT_EQ(cr.raceType, c.code);
        EXPECT_TRUE(cr.playerInRace);
        EXPECT_EQ(cr.tempRaceObj.get(), scene.start_checkpoints[c.level]->raceObj.get());
        EXPECT_TRUE(Shown(cr.tempRaceObj));
        // The expected spot follows from the level number: level 4 gives 50 * 5 = 250 and level 11
        // gives 50 * 12 = 600.
        EXPECT_NEAR(cr.lastPosition.x, 50.0f * (c.level + 1), 1e-3);
        EXPECT_NEAR(cr.lastEulers.y, 90, 1e-3);
        // Once a race runs, no start marker may stay visible, the chosen level's included.
        for (auto& start : scene.starts) EXPECT_FALSE(Shown(start));
        if (c.log) {
            EXPECT_TRUE(log.Contains(c.log)) << c.log;
        }
        if (c.mode == races::gameModes::AIRace) {
            EXPECT_FLOAT_EQ(cr.val2Stars, 70);  // whole seconds
            EXPECT_FLOAT_EQ(cr.val3Stars, 50);
            EXPECT_EQ(scene.gmr->Race_Level, 2);  // course "Race_3"
            EXPECT_TRUE(scene.gmr->enabled());
            EXPECT_TRUE(Shown(scene.ui->allCheckpointModeUI[1]));
            EXPECT_TRUE(Shown(scene.ui->allDriftModeUI[0]));
            EXPECT_EQ(cr.raceTimerTxt->text, "TIMER: 00m00s");
        } else {
            // The other modes keep the fraction that the AI race drops from the same two-star
            // time.
            EXPECT_FLOAT_EQ(cr.val2Stars, 70.6f);
        }
    }
}

TEST(LevelStart, FreeRideShowsEveryStartAndCoursesStayHidden) {
    RaceScene scene;
    scene.Run(0.1f);
    EXPECT_FALSE(scene.cr().playerInRace);
    for (auto& start : scene.starts) EXPECT_TRUE(Shown(start));
    // Every course hidden, the last level's too.
    for (auto* cp : scene.start_checkpoints) EXPECT_FALSE(Shown(cp->raceObj)) << cp->index;
    // Despite the method's name, passing true shows the courses again.
    scene.wom->DisableAllRaceObject(true);
    for (auto* cp : scene.start_checkpoints) EXPECT_TRUE(Shown(cp->raceObj)) << cp->index;
}

// With no holder to read a choice from, the start falls back on editor_mode; 1 selects the
// checkpoint levels and begins at the first of them.
TEST(LevelStart, WithoutHolderTheEditorModeStartsItsFirstLevel) {
    SceneOptions options;
    options.holder = false;
    options.editor_mode = 1;
    RaceScene scene(options);
    scene.Run(0.1f);
    EXPECT_EQ(scene.wom->lastPlayedLevel, races::kFirstCheckpointLevel);
    EXPECT_EQ(scene.cr().raceType, races::race_code::kCheckpoint);
    EXPECT_TRUE(Shown(scene.cr().tempRaceObj));  // the start positions stay shown here
}

// 35 is one past the last level and -1 one before the first. Each refusal logs one message and
// leaves the state of free ride as it was, with lastPlayedLevel still at -1.
TEST(LevelStart, LevelWithoutStartPositionIsRefused) {
    engine::LogCapture log;
    RaceScene scene;
    scene.Run(0.1f);
    scene.wom->StartCheckpoint(35);
    scene.wom->StartCheckpoint(-1);
    // The fixture's bikes have no wheels, which the drive controller reports too.
    EXPECT_EQ(log.CountContaining("No start position for level"), 2);
    EXPECT_FALSE(scene.cr().playerInRace);
    EXPECT_EQ(scene.wom->lastPlayedLevel, -1);
}

TEST(LevelStart, DeveloperKeysChangeBikeAndStartCheckpointLevels) {
    RaceScene scene;
    std::string error;
    auto timeline = engine::InputTimeline::Parse(
        "0.20 key:F5 1\n0.25 key:F5 0\n"  // next bike
        "0.40 key:3 1\n0.45 key:3 0\n"    // a digit alone does nothing
        "0.60 key:LeftShift 1\n0.65 key:3 1\n0.70 key:3 0\n0.75 key:LeftShift 0\n"
        "0.90 key:F5 1\n0.95 key:F5 0\n",  // after the last bike comes the first
        error);
    ASSERT_TRUE(timeline) << error;
    // Provided before the first Run, so the timeline's seconds match the sum of the runs below:
    // checks fall at 0.3, 0.5, 0.8 and 1.0 s.
    scene.world.Provide(std::make_unique<engine::ScriptedInput>(scene.world, *timeline));
    scene.Run(0.3f);
    EXPECT_EQ(scene.cs->currentBike.get(), scene.bikes[1].control);
    EXPECT_TRUE(scene.bikes[1].control->activeControl);
    EXPECT_FALSE(scene.bikes[0].root->active_self());
    EXPECT_EQ(scene.camera->target.get(), scene.bikes[1].root);
    scene.Run(0.2f);
    EXPECT_EQ(scene.wom->lastPlayedLevel, -1);
    scene.Run(0.3f);
    // With shift held, the digit is added to the first checkpoint level: 10 + 3 = 13.
    EXPECT_EQ(scene.wom->lastPlayedLevel, 13);
    EXPECT_EQ(scene.cr().raceType, races::race_code::kCheckpoint);
    EXPECT_TRUE(scene.cr().playerInRace);
    for (auto& start : scene.starts) EXPECT_FALSE(Shown(start));
    // The F5 press at 0.90 s falls inside the race just started, so this also shows that the bike
    // can be changed during a race.
    scene.Run(0.2f);
    EXPECT_EQ(scene.cs->currentBike.get(), scene.bikes[0].control);
}
