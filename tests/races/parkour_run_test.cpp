// A parkour run from its level start to the result: the count, the skip, the slow-motion
// finish, the result's rewards and the retry.

#include <gtest/gtest.h>

#include <string>

#include "economy/stored_keys.h"
#include "engine/core/log.h"
#include "race_scene.h"

using namespace race_test;
using races::Checkpoint_Resetter;
using State = Checkpoint_Resetter::RaceRecord::State;

namespace {

// LEVEL02: five checkpoints and a finish.
constexpr int kLevel = 1;
constexpr size_t kFinish = 5;

SceneOptions LevelOptions() {
    SceneOptions options;
    options.mode = races::gameModes::parkour;
    options.level = kLevel;
    options.course_level = kLevel;
    options.course_checkpoints = 6;
    options.finish = true;
    options.economy = true;
    return options;
}

// Level 1 past its countdown.
struct Level : StartedLevel {
    Level() : StartedLevel(LevelOptions()) {}
    // Through the course's `i`th checkpoint (the last is the finish).
    void RideThroughNumber(size_t i) { RideThrough(scene.course[i]); }
    // Out of every trigger, onto open road.
    void RideAway() {
        bike().transform().SetPosition({-100, 0.6f, 0});
        scene.Run(0.05f);
    }
};

}  // namespace

TEST(ParkourRun, ACheckpointCountsOncePerShowingOfTheCourse) {
    Level level;
    auto& cr = level.cr();
    ASSERT_TRUE(cr.startRecordingTime);
    for (size_t i : {0, 1, 1, 0, 2}) {
        level.RideThroughNumber(i);
        level.RideAway();
    }
    EXPECT_EQ(cr.checkpointsCollected, 3);
    // The reset point is the checkpoint's own spot, height included.
    const Vec3 third = level.scene.course[2]->transform().position();
    EXPECT_FLOAT_EQ(cr.lastPosition.z, third.z);
    // Every checkpoint stays as the course shows it.
    for (GameObject* point : level.scene.course) EXPECT_TRUE(point->active_self());

    // A retry shows the same course again: it counts from nothing.
    level.RideThroughNumber(kFinish);
    level.scene.Run(4.1f);
    ASSERT_TRUE(Shown(cr.raceEndPrompt_Parkour));
    cr.RetryCompletedRace();
    level.scene.Run(3.5f);
    ASSERT_TRUE(cr.startRecordingTime);
    EXPECT_EQ(cr.checkpointsCollected, 0);
    level.RideThroughNumber(0);
    EXPECT_EQ(cr.checkpointsCollected, 1);
}

// The world runs at a tenth from the finish: the 0.4 s wait of the result is 4 s of real time.
// The rider leaving the result brings normal speed back.
TEST(ParkourRun, TheFinishPlaysInSlowMotionAndTheResultFollowsFourRealSecondsLater) {
    Level level;
    auto& cr = level.cr();
    const int32_t before = level.Coins();
    const float step = level.scene.world.time().fixed_delta;
    for (size_t i = 0; i < kFinish; ++i) level.RideThroughNumber(i);
    level.RideThroughNumber(kFinish);
    EXPECT_FLOAT_EQ(level.scene.world.time().time_scale, 0.1f);
    EXPECT_FLOAT_EQ(level.scene.world.time().fixed_delta, step * 0.1f);
    EXPECT_FALSE(cr.playerInRace);
    EXPECT_FALSE(cr.startRecordingTime);
    EXPECT_EQ(cr.lastRace.state, State::won);
    const float finish = cr.raceTimer;

    level.scene.Run(3.8f);
    EXPECT_FALSE(Shown(cr.raceEndPrompt_Parkour));
    EXPECT_EQ(cr.raceTimer, finish);
    level.scene.Run(0.3f);
    ASSERT_TRUE(Shown(cr.raceEndPrompt_Parkour));
    EXPECT_FALSE(Shown(level.scene.ui->allParkoutUI[0]));
    const hud::Selected_Car_UI& ui = *level.scene.ui;
    EXPECT_EQ(TextOf(ui.completionTimeParkourTxt), Checkpoint_Resetter::GetTimeFromFloat(finish));
    EXPECT_EQ(TextOf(ui.bestCompletionTimeParkourTxt),
              Checkpoint_Resetter::GetTimeFromFloat(finish));
    EXPECT_EQ(TextOf(ui.Parkour_Level_txt), "LEVEL02");
    EXPECT_EQ(TextOf(ui.totalRewardParkourTxt), "1100");  // no flight: no air-time bonus
    EXPECT_EQ(level.Coins(), before + 1100);
    EXPECT_FLOAT_EQ(level.scene.times->allTimes[kLevel], finish);
    EXPECT_EQ(level.scene.store->GetInt(economy::keys::kModeComplete), 1);
    EXPECT_EQ(cr.starsScored, 3);
    EXPECT_TRUE(Shown(cr.raceNextBTN_Parkour));
    EXPECT_TRUE(Shown(ui.claim2x_Parkour));

    // Riding back into the finish under the result neither shows nor pays it again.
    level.RideAway();
    level.RideThroughNumber(kFinish);
    level.scene.Run(5);
    EXPECT_EQ(level.Coins(), before + 1100);
    EXPECT_EQ(level.scene.store->GetInt(economy::keys::kModeComplete), 1);

    cr.NextRace();
    EXPECT_EQ(level.scene.world.time().time_scale, 1);
    EXPECT_FLOAT_EQ(level.scene.world.time().fixed_delta, step);
    EXPECT_FALSE(Shown(cr.raceEndPrompt_Parkour));
}

// Completion in full the first time and a quarter later, the no-reset bonus a quarter, and a
// quarter of the third reward for each whole second in the air.
TEST(ParkourRun, ResultRewardArithmetic) {
    struct Case {
        const char* name;
        bool repeat;
        int resets;
        float air;
        int32_t paid;
        const char* air_label;
    } cases[] = {
        {"first, 3.7 s in the air", false, 0, 3.7f, 1250, "150 (3.7s)"},
        {"repeat, 3.7 s in the air", true, 0, 3.7f, 500, "150 (3.7s)"},
        {"first, never in the air", false, 0, 0, 1100, "0"},
        {"first, under a second", false, 0, 0.96f, 1100, "0 (1.0s)"},
        {"first, a reset, 2 s", false, 1, 2, 1100, "100 (2.0s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level;
        if (c.repeat)
            level.scene.times->SetTimeForLevel(kLevel, 30);
        auto& cr = level.cr();
        cr.raceTimer = 40;
        level.scene.dc->noOfResets = c.resets;
        level.scene.dc->totalAirTimeLastRace = c.air;
        const int32_t before = level.Coins();
        cr.ConfigureParkourData();
        EXPECT_EQ(level.Coins() - before, c.paid);
        EXPECT_EQ(TextOf(level.scene.ui->totalRewardParkourTxt), std::to_string(c.paid));
        EXPECT_EQ(TextOf(level.scene.ui->airTimeRewardTxt), c.air_label);
        EXPECT_EQ(TextOf(level.scene.ui->noResetTxt), c.resets == 0 ? "100" : "0");
        EXPECT_EQ(TextOf(level.scene.ui->completionRewardParkourTxt), c.repeat ? "250" : "1000");
    }
}

TEST(ParkourRun, StarsOneByOneAndTheDoubleOnce) {
    Level level;
    auto& cr = level.cr();
    cr.raceTimer = 60;  // two stars
    cr.ConfigureParkourData();
    const hud::Selected_Car_UI& ui = *level.scene.ui;
    level.scene.Run(1.1f);
    EXPECT_TRUE(Shown(ui.star1Parkour));
    EXPECT_FALSE(Shown(ui.star2Parkour));
    level.scene.Run(0.6f);
    EXPECT_TRUE(Shown(ui.star2Parkour));
    level.scene.Run(1);
    EXPECT_FALSE(Shown(ui.star3Parkour));

    const int32_t after_result = level.Coins();
    ASSERT_TRUE(level.scene.ui->CallOperation("DoubleReward_CallBack"));
    ASSERT_TRUE(level.scene.ui->CallOperation("DoubleReward_CallBack"));
    EXPECT_EQ(level.Coins(), after_result + 1100);
    EXPECT_EQ(TextOf(ui.doubleRewardTxt_Parkour), "2200");
    EXPECT_TRUE(ui.doubleRewardTxt_Parkour->game_object().active_self());
    EXPECT_FALSE(Shown(ui.claim2x_Parkour));
}

// The skip advert's callback: with 2 of 5 counted the bike goes onto the third checkpoint,
// turned as it is, and entering it counts it. Before the clock runs it does nothing.
TEST(ParkourRun, TheSkipPutsTheBikeOnTheFirstCheckpointNotCounted) {
    Level level;
    auto& cr = level.cr();
    GameObject& third = *level.scene.course[2];
    third.transform().SetRotation(engine::Quat::Euler(0, 90, 0));
    level.RideThroughNumber(0);
    level.RideThroughNumber(1);
    level.RideAway();
    ASSERT_EQ(cr.checkpointsCollected, 2);
    level.scene.ui->SkipvideoWatch = true;
    {
        engine::LogCapture log;
        ASSERT_TRUE(level.scene.ui->CallOperation("SkipCP_CallBack"));
        EXPECT_TRUE(log.Contains("Skipping Checkpoint for Parkour!"));
    }
    EXPECT_FALSE(level.scene.ui->SkipvideoWatch);
    EXPECT_EQ(cr.lastEulers, third.transform().euler_angles());
    level.scene.Run(0.05f);
    const engine::Transform& bike = level.bike().transform();
    EXPECT_NEAR(bike.position().x, third.transform().position().x, 0.01f);
    EXPECT_NEAR(bike.position().z, third.transform().position().z, 0.01f);
    EXPECT_NEAR(bike.euler_angles().y, 90, 0.1f);
    EXPECT_EQ(cr.checkpointsCollected, 3);
    EXPECT_EQ(level.scene.dc->noOfResets, 1);

    // The same callback while the clock stands (under the result) moves nothing.
    level.RideThroughNumber(kFinish);
    const Vec3 at_finish = bike.position();
    ASSERT_TRUE(level.scene.ui->CallOperation("SkipCP_CallBack"));
    level.scene.Run(0.05f);
    EXPECT_NEAR(engine::Distance(bike.position(), at_finish), 0, 0.5f);
    EXPECT_EQ(cr.checkpointsCollected, 3);
}
