// Retry and leave, called by name as the HUD's buttons do.

#include <gtest/gtest.h>

#include <string>

#include "race_scene.h"

using namespace race_test;
using races::Checkpoint_Resetter;

namespace {

// A checkpoint race accepted at its start, its countdown run out, one checkpoint collected.
Checkpoint_Resetter& RunningCourse(RaceScene& scene) {
    scene.Run(0.1f);
    scene.RideInto(RaceScene::kCourseLevel);
    scene.Run(0.1f);
    Checkpoint_Resetter& cr = scene.cr();
    EXPECT_TRUE(cr.CallOperation("ConfirmRaceStart"));
    // Longer than the countdown; the race clock starts only once that has run out.
    scene.Run(3.5f);
    EXPECT_TRUE(cr.startRecordingTime);
    // Gives the race some progress, so that a retry has something to clear.
    cr.CheckpointRace_CollectCheckpoint();
    return cr;
}

TEST(RaceRetry, ALostRaceStartsAgainFromItsStartWithAFreshCountdown) {
    RaceScene scene;
    Checkpoint_Resetter& cr = RunningCourse(scene);
    // Copied before the bike is moved away, since the retry must bring it back to this spot.
    const Vec3 start = cr.lastPosition;
    scene.current().root->transform().SetPosition({start.x + 40, 0.6f, start.z + 30});
    // Cutting the time to 0.01 s loses the race within the next 0.1 s instead of after the
    // course's full 90 s.
    cr.timeToComplete = 0.01f;
    scene.Run(0.1f);
    ASSERT_TRUE(cr.gameAlreadyLost);
    ASSERT_TRUE(Shown(cr.race_Lose_FR_CP));
    ASSERT_EQ(scene.world.time().time_scale, 0);

    ASSERT_TRUE(cr.CallOperation("RetryCompletedRace"));
    // The loss stopped game time, so the retry has to start it again before a countdown can run on
    // it.
    EXPECT_EQ(scene.world.time().time_scale, 1);
    EXPECT_FLOAT_EQ(scene.world.time().fixed_delta, 0.02f);
    EXPECT_FALSE(Shown(cr.race_Lose_FR_CP));
    EXPECT_FALSE(cr.gameAlreadyLost);
    EXPECT_TRUE(cr.playerInRace);
    EXPECT_EQ(cr.raceTimer, 0);
    EXPECT_EQ(cr.checkpointsCollected, 0);
    EXPECT_EQ(cr.checkpointToCollect.get(), scene.course[0]);
    // The 0.01 written above must not survive into the new race, neither in the running value nor
    // in the initial one.
    EXPECT_FLOAT_EQ(cr.timeToComplete, 90);
    EXPECT_FLOAT_EQ(cr.initTTC, 90);
    EXPECT_TRUE(Shown(scene.ui->allCheckpointModeUI[0]));
    // The bike is back at the start but not yet free: recording and control both wait for the new
    // countdown.
    EXPECT_FALSE(cr.startRecordingTime);
    EXPECT_FALSE(scene.current().control->activeControl);
    const Vec3 p = scene.current().root->transform().position();
    EXPECT_NEAR(p.x, start.x, 1e-3);
    EXPECT_NEAR(p.z, start.z, 1e-3);

    scene.Run(1.0f);
    EXPECT_TRUE(Shown(scene.ui->countDownScreen));
    // With the 1 s above this makes 3.5 s, the same wait that runs out the first countdown in
    // RunningCourse.
    scene.Run(2.5f);
    EXPECT_TRUE(cr.startRecordingTime);
    EXPECT_TRUE(scene.current().control->activeControl);
    EXPECT_FALSE(scene.current().body->is_kinematic);
}

TEST(RaceLeave, EndsTheRaceWhereTheBikeStandsInEveryRaceState) {
    // During the countdown, while running, and after a loss.
    for (const char* state : {"countdown", "running", "lost"}) {
        // A new scene for each state, so nothing left by one can hide a fault in the next.
        RaceScene scene;
        Checkpoint_Resetter& cr = RunningCourse(scene);
        if (std::string(state) == "countdown") {
            // RunningCourse has already used up its countdown, so confirming again starts another,
            // which is still on screen 1 s later.
            cr.ConfirmRaceStart();
            scene.Run(1.0f);
            ASSERT_TRUE(Shown(scene.ui->countDownScreen));
        } else if (std::string(state) == "lost") {
            cr.timeToComplete = 0.01f;
            scene.Run(0.1f);
            ASSERT_TRUE(cr.gameAlreadyLost);
        }
        // Far from the race's start, so the lastPosition checks below can tell the two places
        // apart.
        scene.current().root->transform().SetPosition({300, 0.6f, 300});
        scene.Run(0.05f);

        ASSERT_TRUE(cr.CallOperation("LeaveCurrentRace")) << state;
        EXPECT_FALSE(cr.playerInRace) << state;
        EXPECT_FALSE(cr.startRecordingTime) << state;
        EXPECT_EQ(cr.raceTimer, 0) << state;
        EXPECT_FALSE(cr.gameAlreadyLost) << state;
        EXPECT_EQ(scene.world.time().time_scale, 1) << state;
        EXPECT_FLOAT_EQ(scene.world.time().fixed_delta, 0.02f) << state;
        EXPECT_FALSE(Shown(scene.ui->countDownScreen)) << state;
        EXPECT_FALSE(scene.ui->stopSelectedCar) << state;
        EXPECT_TRUE(scene.current().control->activeControl) << state;
        EXPECT_FALSE(scene.current().control->NeutralGear) << state;
        EXPECT_FALSE(Shown(cr.tempRaceObj)) << state;
        // The course is put away and the race starts are shown again, so another race can be
        // entered.
        for (GameObject* cp : scene.course) EXPECT_FALSE(cp->active_self()) << state;
        for (auto& start : scene.starts) EXPECT_TRUE(Shown(start)) << state;
        // A reset now puts the bike back here, not on the race's start.
        EXPECT_NEAR(cr.lastPosition.x, 300, 1);
        EXPECT_NEAR(cr.lastPosition.z, 300, 1);

        // No countdown left running takes the bike or the clock later.
        scene.Run(4.0f);
        // 4 s outlasts a whole countdown, so one still running would have ended by now and started
        // the race clock.
        EXPECT_FALSE(cr.startRecordingTime) << state;
        EXPECT_TRUE(scene.current().control->activeControl) << state;
        EXPECT_FALSE(Shown(scene.ui->countDownScreen)) << state;
    }
}

}  // namespace
