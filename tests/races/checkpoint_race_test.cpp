// A checkpoint race from its level start to the result: collection, finish, loss, the one
// continue, the result's payment, stars and best time, and the result screen's buttons.

#include <gtest/gtest.h>

#include <string>

#include "economy/stored_keys.h"
#include "engine/core/log.h"
#include "race_scene.h"
#include "races/checkpoint_trigger.h"

using namespace race_test;
using races::Checkpoint_Resetter;
using State = Checkpoint_Resetter::RaceRecord::State;

namespace {

constexpr int kLevel = RaceScene::kCourseLevel;

// Level 11 started as the level select starts it: three checkpoints and a finish, rewards of
// 1000 / 400 / 200, the wallet and the best times on an in-memory store.
SceneOptions LevelOptions() {
    SceneOptions options;
    options.mode = races::gameModes::checkpoint;
    options.level = kLevel;
    // The finish is one of the four: course[0] to course[2] are the checkpoints and course[3] is
    // the finish, which is why the counter reads 3/4 just before it.
    options.course_checkpoints = 4;
    options.finish = true;
    options.economy = true;
    return options;
}

// A level already started with LevelOptions(), so a test can ride or set the clock straight away.
struct Level : StartedLevel {
    Level() : StartedLevel(LevelOptions()) {}
    // Every checkpoint and then the finish.
    void RideCourse() {
        // The points must be ridden in course order, because the manager waits for one checkpoint
        // at a time; the finish comes last.
        for (GameObject* point : scene.course) RideThrough(point);
    }
};

}  // namespace

TEST(CheckpointRace, TheFinishStopsTheClockAndTheResultFollowsAndPays) {
    Level level;
    auto& cr = level.cr();
    ASSERT_TRUE(cr.startRecordingTime);
    const int32_t before = level.Coins();
    for (int i = 0; i < 3; ++i) level.RideThrough(level.scene.course[static_cast<size_t>(i)]);
    EXPECT_EQ(TextOf(cr.checkpointsCollectedTxt), "3/4");
    ASSERT_EQ(cr.checkpointToCollect.get(), level.scene.course[3]);

    level.RideThrough(level.scene.course[3]);
    EXPECT_FALSE(cr.playerInRace);
    EXPECT_FALSE(cr.startRecordingTime);
    // Kept here because the result prompt sets raceTimer back to 0, and the labels and the stored
    // best time are compared with this value below.
    const float finish = cr.raceTimer;
    EXPECT_GT(finish, 0);
    EXPECT_FALSE(Shown(cr.tempRaceObj));  // the finish hides its course
    EXPECT_EQ(cr.lastRace.state, State::won);
    // The result comes 0.4 s after the finish.
    level.scene.Run(0.3f);
    EXPECT_FALSE(Shown(cr.raceEndPrompt_Checkpoint));
    EXPECT_EQ(cr.raceTimer, finish);
    // Brings the wait to 0.45 s, just past the delay, while the 0.3 s before it fell short.
    level.scene.Run(0.15f);
    ASSERT_TRUE(Shown(cr.raceEndPrompt_Checkpoint));
    EXPECT_EQ(cr.raceTimer, 0);
    EXPECT_FALSE(Shown(level.scene.ui->allCheckpointModeUI[0]));

    const hud::Selected_Car_UI& ui = *level.scene.ui;
    EXPECT_EQ(TextOf(ui.completionTimeCPTxt), Checkpoint_Resetter::GetTimeFromFloat(finish));
    EXPECT_EQ(TextOf(ui.bestCompletionTimeCPTxt), Checkpoint_Resetter::GetTimeFromFloat(finish));
    // The label counts within the mode and from 1: level 11 in a mode that begins at 10 is 11 - 10
    // + 1 = 2.
    EXPECT_EQ(TextOf(ui.CP_Level_num_txt), "LEVEL02");
    // 1000 for the first completion, 400 / 4 = 100 for no resets and 200 / 4 = 50 for no nitro.
    EXPECT_EQ(TextOf(ui.totalRewardCPTxt), "1150");
    EXPECT_EQ(level.Coins(), before + 1150);
    EXPECT_FLOAT_EQ(level.scene.times->allTimes[kLevel], finish);
    EXPECT_EQ(level.scene.store->GetInt(economy::keys::kModeComplete), 1);
    EXPECT_EQ(cr.starsScored, 3);
    EXPECT_TRUE(Shown(cr.raceNextBTN_Checkpoint));
    EXPECT_TRUE(Shown(ui.claim2x_CP));
    EXPECT_FALSE(ui.doubleRewardTxt_CP->game_object().active_self());
    EXPECT_EQ(cr.lastRace.coins, 1150);
    // The level had no stored time, so the record holds an empty value here and not a zero.
    EXPECT_FALSE(cr.lastRace.best_time_before);
    EXPECT_FLOAT_EQ(cr.lastRace.best_time_after.value_or(0), finish);
}

// Completion reward in full on the first finish, a quarter later; the bonuses a quarter, each
// only when earned; all divisions drop the fraction.
TEST(CheckpointRace, RewardArithmetic) {
    struct Case {
        const char* name;
        int32_t completion;
        bool repeat;
        int resets;
        bool nitro;
        int32_t paid;
    } cases[] = {
        {"first, clean", 1000, false, 0, false, 1150},
        {"repeat, clean", 1000, true, 0, false, 400},
        {"repeat of 1003", 1003, true, 0, false, 400},
        {"first, a reset", 1000, false, 1, false, 1050},
        {"first, nitro", 1000, false, 0, true, 1100},
        {"repeat, both", 1003, true, 2, true, 250},
    };
    // Traced for the repeat of 1003: 1003 / 4 drops to 250, and 100 and 50 are added to make 400.
    // With resets and nitro both bonuses fall away and 250 is left. One reset on a first finish
    // costs just the 100, giving 1050.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level;
        level.scene.rewards->allRewards[kLevel].completionReward = c.completion;
        // A stored time is what marks the level as finished before, so the next result pays as a
        // repeat.
        if (c.repeat)
            level.scene.times->SetTimeForLevel(kLevel, 30);
        auto& cr = level.cr();
        cr.raceTimer = 40;
        level.scene.dc->noOfResets = c.resets;
        level.scene.dc->usedNOSLastRace = c.nitro;
        const int32_t before = level.Coins();
        // Works out and pays the result directly, without riding the course, so the clock, resets
        // and nitro flag set above are what it reads. They have to be in place before this call.
        cr.ConfigureCPData();
        EXPECT_EQ(level.Coins() - before, c.paid);
        EXPECT_EQ(cr.totalReward, c.paid);
        // An unearned bonus is shown as 0 and its label is not left blank.
        EXPECT_EQ(TextOf(level.scene.ui->noDamageTxt), c.resets == 0 ? "100" : "0");
        EXPECT_EQ(TextOf(level.scene.ui->driftTimeRewardTxt), c.nitro ? "0" : "50");
    }
}

// Thresholds 50.4 s and 70.6 s; a time equal to the best is stored again, a slower one leaves
// the best and the label shows it.
TEST(CheckpointRace, StarsByTimeAndTheBestTimeRules) {
    struct Case {
        float stored;
        float time;
        int stars;
        float best_after;
    } cases[] = {
        {0, 50.4f, 3, 50.4f}, {0, 50.45f, 2, 50.45f}, {0, 70.6f, 2, 70.6f},  {0, 70.7f, 1, 70.7f},
        {60, 60, 2, 60},      {60, 65, 2, 60},        {60, 55.5f, 2, 55.5f},
    };
    // Both thresholds are inclusive: 50.4 still earns three stars and 50.45 earns two, 70.6 still
    // earns two and 70.7 earns one. Against a stored 60, a time of 65 keeps 60 and 55.5 replaces
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        Level level;
        // A stored value of 0 stands for a level never finished, so nothing is written and the new
        // time becomes the best whatever it is.
        if (c.stored > 0)
            level.scene.times->SetTimeForLevel(kLevel, c.stored);
        auto& cr = level.cr();
        cr.raceTimer = c.time;
        cr.ConfigureCPData();
        EXPECT_EQ(cr.starsScored, c.stars);
        EXPECT_FLOAT_EQ(level.scene.times->allTimes[kLevel], c.best_after);
        EXPECT_EQ(TextOf(level.scene.ui->bestCompletionTimeCPTxt),
                  Checkpoint_Resetter::GetTimeFromFloat(c.best_after));
    }
}

TEST(CheckpointRace, StarsAppearOneByOneInRealTime) {
    Level level;
    auto& cr = level.cr();
    cr.raceTimer = 10;  // three stars
    cr.ConfigureCPData();
    // Frozen game time does not hold them back.
    level.scene.world.time().time_scale = 0;
    const hud::Selected_Car_UI& ui = *level.scene.ui;
    // Gives the three stars as digits from first to third, so "110" means two are showing.
    const auto shown = [&] {
        return std::to_string(Shown(ui.star1CP)) + std::to_string(Shown(ui.star2CP)) +
               std::to_string(Shown(ui.star3CP));
    };
    // The waits add up to 0.9, 1.1, 1.5, 1.7, 2.1 and 2.3 s. Each pair closes in on one star: the
    // first appears between 0.9 and 1.1 s, the second between 1.5 and 1.7 s, the third between 2.1
    // and 2.3 s.
    const std::pair<float, const char*> steps[] = {{0.9f, "000"}, {0.2f, "100"}, {0.4f, "100"},
                                                   {0.2f, "110"}, {0.4f, "110"}, {0.2f, "111"}};
    for (auto [seconds, expected] : steps) {
        level.scene.Run(seconds);
        EXPECT_EQ(shown(), expected);
    }
}

TEST(CheckpointRace, DoublingPaysTheTotalOnceMore) {
    Level level;
    auto& cr = level.cr();
    cr.raceTimer = 40;
    cr.ConfigureCPData();
    // Read after the result has been paid, so the difference below is the doubling alone.
    const int32_t after_result = level.Coins();
    // The HUD's advert callback, twice: a second callback of the advert pays nothing.
    ASSERT_TRUE(level.scene.ui->CallOperation("DoubleReward_CallBack"));
    // The repeated call still finds its operation and returns true; it is the payment that happens
    // once. The label and the race record show the sum of both payments, 1150 + 1150 = 2300.
    ASSERT_TRUE(level.scene.ui->CallOperation("DoubleReward_CallBack"));
    EXPECT_EQ(level.Coins(), after_result + 1150);
    EXPECT_EQ(TextOf(level.scene.ui->doubleRewardTxt_CP), "2300");
    EXPECT_TRUE(level.scene.ui->doubleRewardTxt_CP->game_object().active_self());
    EXPECT_FALSE(Shown(level.scene.ui->claim2x_CP));
    EXPECT_EQ(cr.lastRace.coins, 2300);
}

TEST(CheckpointRace, LostOnTimeThenOneContinueOfTenSeconds) {
    Level level;
    auto& cr = level.cr();
    // One checkpoint is collected first, so that the continue can be seen to resume at course[1]
    // and not at the start of the course.
    level.RideThrough(level.scene.course[0]);
    const int32_t coins = level.Coins();
    // Leaves less time than the following run takes, which brings on the loss without waiting out
    // the real limit.
    cr.timeToComplete = 0.01f;
    level.scene.Run(0.05f);
    ASSERT_TRUE(cr.gameAlreadyLost);
    EXPECT_TRUE(Shown(cr.race_LosePrompt_CP));
    EXPECT_TRUE(Shown(level.scene.ui->continueRewarded_CP));
    EXPECT_EQ(TextOf(level.scene.ui->CP_Level_num_failed_txt), "LEVEL02");
    EXPECT_EQ(cr.lastRace.state, State::lost);
    // The first loss keeps the clock, since a continue may follow; the second loss clears it.
    const float clock = cr.raceTimer;

    {
        engine::LogCapture log;
        // Goes through the HUD as the advert's callback does. The log check shows that the
        // operation's name reached a handler in the race manager.
        ASSERT_TRUE(level.scene.ui->CallOperation("Checkpoint_Continue_CallBack"));
        EXPECT_FALSE(log.Contains("No race operation"));
        EXPECT_TRUE(log.Contains("We Continued by watching an AD from Bike0"));
    }
    EXPECT_FALSE(Shown(cr.race_LosePrompt_CP));
    // The limit is set to ten seconds, whatever was left. The loss had frozen the world, so the
    // time scale and the fixed step both have to be restored for the race to move on.
    EXPECT_FLOAT_EQ(cr.timeToComplete, 10);
    EXPECT_TRUE(cr.usedExtraLife);
    EXPECT_EQ(level.scene.world.time().time_scale, 1);
    EXPECT_FLOAT_EQ(level.scene.world.time().fixed_delta, 0.02f);
    EXPECT_TRUE(Shown(level.scene.ui->allCheckpointModeUI[0]));
    EXPECT_EQ(cr.lastRace.state, State::running);
    // The clock goes on from where it stopped, and the course from the same checkpoint.
    level.scene.Run(1);
    EXPECT_NEAR(cr.raceTimer, clock + 1.0f, 0.05f);
    EXPECT_EQ(cr.checkpointToCollect.get(), level.scene.course[1]);

    // Out of time again: no continue now, and the clock is cleared.
    level.scene.Run(9.1f);
    ASSERT_TRUE(cr.gameAlreadyLost);
    EXPECT_TRUE(Shown(cr.race_LosePrompt_CP));
    EXPECT_FALSE(Shown(level.scene.ui->continueRewarded_CP));
    EXPECT_EQ(cr.raceTimer, 0);
    // A finish reached now counts for nothing.
    level.scene.world.time().time_scale = 1;
    level.scene.world.time().fixed_delta = 0.02f;
    // Time runs again and 0.5 s is longer than the result's 0.4 s delay, so a prompt on its way
    // would be up by the check. The lost race refuses the finish: no coins, and the record stays
    // lost.
    cr.GiveRaceCompletePrompt_Checkpoint();
    level.scene.Run(0.5f);
    EXPECT_FALSE(Shown(cr.raceEndPrompt_Checkpoint));
    EXPECT_EQ(level.Coins(), coins);
    EXPECT_EQ(cr.lastRace.state, State::lost);
}

TEST(CheckpointRace, AFinishShortOfTheDriftScoreIsALoss) {
    Level level;
    auto& cr = level.cr();
    cr.driftScoreToBeat = 500;
    // A tenth below the target is enough to lose: the score is compared as it is, not rounded to
    // 500.
    cr.driftModeCurrentDrift = 499.9f;
    cr.GiveRaceCompletePrompt_Checkpoint();
    EXPECT_TRUE(cr.gameAlreadyLost);
    EXPECT_TRUE(Shown(cr.race_LosePrompt_CP));
}

// The next button shows after every level but the last of its mode, and only where the next
// level has a start position.
TEST(CheckpointRace, NextLevelRule) {
    RaceScene scene;
    auto& cr = scene.cr();
    // Levels 9, 24 and 34 end their modes, so they have no next level although 10 and 25 exist. -1
    // and 35 lie outside the table and give false too.
    const std::pair<int, bool> cases[] = {{0, true},   {8, true},   {9, false}, {10, true},
                                          {23, true},  {24, false}, {25, true}, {33, true},
                                          {34, false}, {-1, false}, {35, false}};
    for (auto [level, next] : cases) EXPECT_EQ(cr.HasNextLevel(level), next) << level;
    // Leaves start positions 0 to 19. Level 18 still has 19 to go to; level 19 would need position
    // 20, although it is not the last of its mode.
    scene.wom->allStartPositions.resize(20);
    EXPECT_TRUE(cr.HasNextLevel(18));
    EXPECT_FALSE(cr.HasNextLevel(19));
}

TEST(CheckpointRace, ResultButtonsReachTheRaceManager) {
    // Next: the following level starts with its countdown, the result gone.
    {
        Level level;
        level.scene.store->SetInt(economy::keys::kRatingDone, 1);
        level.RideCourse();
        level.scene.Run(0.5f);
        ASSERT_TRUE(Shown(level.cr().raceEndPrompt_Checkpoint));
        // Capturing begins after the ride, so the check covers messages from the button alone.
        engine::LogCapture log;
        level.scene.ui->NextRace();
        EXPECT_FALSE(log.Contains("No race operation"));
        EXPECT_EQ(races::InterLevelInfo::instance->levelChoice, kLevel + 1);
        EXPECT_EQ(level.scene.wom->lastPlayedLevel, kLevel + 1);
        EXPECT_FALSE(Shown(level.cr().raceEndPrompt_Checkpoint));
        EXPECT_TRUE(level.cr().playerInRace);
        EXPECT_EQ(level.cr().lastRace.level, kLevel + 1);
    }
    // Retry: the same level again from its start.
    {
        Level level;
        level.RideCourse();
        level.scene.Run(0.5f);
        // Puts the course back to its first checkpoint and opens a new running record, although
        // the course had been ridden to the end.
        level.scene.ui->Retry_Race_Complete();
        EXPECT_FALSE(Shown(level.cr().raceEndPrompt_Checkpoint));
        EXPECT_TRUE(level.cr().playerInRace);
        EXPECT_EQ(level.cr().checkpointToCollect.get(), level.scene.course[0]);
        EXPECT_EQ(level.cr().lastRace.state, State::running);
    }
}

TEST(CheckpointRace, OkInFreeRideShowsTheStartsAgain) {
    // No mode or level is chosen, which leaves the scene in free ride; the race has to be offered
    // at a start and accepted.
    SceneOptions options;
    options.course_checkpoints = 2;
    options.finish = true;
    options.economy = true;
    RaceScene scene(options);
    scene.Run(0.1f);
    scene.RideInto(kLevel);
    scene.Run(0.1f);
    auto& cr = scene.cr();
    ASSERT_TRUE(cr.CallOperation("ConfirmRaceStart"));
    // Outlasts the 3.3 s countdown, so the clock is running and the rider has control before the
    // course is ridden.
    scene.Run(3.5f);
    const int32_t coins = scene.wallet->money();
    for (GameObject* point : scene.course) {
        // Sets the bike down 0.6 m above the point, then runs a few frames so that the trigger
        // sees the overlap.
        scene.current().root->transform().SetPosition(point->transform().position() +
                                                      Vec3{0, 0.6f, 0});
        scene.Run(0.05f);
    }
    scene.Run(0.5f);
    // In free ride the result is the reward prompt, paid with the offer's reward.
    ASSERT_TRUE(Shown(cr.raceEndPrompt_FreeRoam));
    // The offer's own 1200 is paid here, not the level reward with its bonuses, and the
    // mode-complete key stays at 0.
    EXPECT_EQ(TextOf(cr.freeRoamRewardTxt), "1200");
    EXPECT_EQ(scene.wallet->money(), coins + 1200);
    EXPECT_EQ(scene.store->GetInt(economy::keys::kModeComplete), 0);

    ASSERT_TRUE(cr.CallOperation("OKCompletedRace"));
    // Dismissing the result undoes the race set-up: the starts return, the course list is emptied
    // and the course is hidden.
    for (auto& start : scene.starts) EXPECT_TRUE(Shown(start));
    EXPECT_TRUE(cr.allCPs.empty());
    EXPECT_FALSE(Shown(cr.tempRaceObj));
    EXPECT_FALSE(Shown(cr.raceEndPrompt_FreeRoam));
}

TEST(CheckpointTrigger, ARiderNearTheStartSpinsItsLook) {
    RaceScene scene;
    races::Checkpoint& start = *scene.start_checkpoints[kLevel];
    GameObject& near = scene.world.CreateObject("Near", &start.game_object());
    auto& sphere = near.AddComponent<engine::SphereCollider>();
    sphere.is_trigger = true;
    sphere.radius = 20;
    // The trigger sits on a child with its own 20 m sphere and passes what it sees to the start
    // through theC, so the look can react well before the bike reaches the start itself.
    near.AddComponent<races::CheckpointTrigger>().theC = start;
    GameObject& look = scene.world.CreateObject("Look", &start.game_object());
    start.checkpGraphics1 = look;
    scene.Run(0.1f);
    EXPECT_FALSE(start.startEffect);
    // Any other collider does nothing.
    GameObject& crate = scene.world.CreateObject("Crate");
    // The crate has a collider and a body and stands inside the sphere, so it does overlap the
    // trigger; it is ignored because it is not a rider.
    crate.transform().SetPosition(start.transform().position() + Vec3{0, 0.5f, 0});
    crate.AddComponent<engine::BoxCollider>();
    crate.AddComponent<engine::Rigidbody>();
    scene.Run(0.1f);
    EXPECT_FALSE(start.startEffect);

    const Vec3 p = start.transform().position();
    // 15 m from the centre is inside the 20 m sphere; the 60 m used later is outside and stops the
    // effect.
    scene.current().root->transform().SetPosition({p.x + 15, 0.6f, p.z});
    scene.Run(0.1f);
    EXPECT_TRUE(start.startEffect);
    const engine::Quat before = look.transform().local_rotation();
    scene.Run(0.1f);
    // The dot product of two unit rotations is the cosine of half the angle between them, so below
    // 0.999 means a turn of more than about 5 degrees. The absolute value is needed because a
    // quaternion and its negative are the same rotation.
    EXPECT_LT(std::fabs(engine::Dot(before, look.transform().local_rotation())), 0.999f);
    scene.current().root->transform().SetPosition({p.x + 60, 0.6f, p.z});
    scene.Run(0.1f);
    EXPECT_FALSE(start.startEffect);
}

TEST(CheckpointRace, InFreeRideTheUsedContinueIsGreyedOut) {
    RaceScene scene;
    scene.Run(0.1f);
    scene.RideInto(kLevel);
    scene.Run(0.1f);
    auto& cr = scene.cr();
    ASSERT_TRUE(cr.CallOperation("ConfirmRaceStart"));
    scene.Run(3.5f);
    const engine::ui::Button& button = *scene.ui->continueRewarded_CP_FR;
    // The greying is checked on the graphic of the button's first child as well as on the button,
    // since the two are changed separately.
    const auto* label =
        button.game_object().transform().GetChild(0)->GetComponent<engine::ui::Graphic>();
    cr.timeToComplete = 0.01f;
    scene.Run(0.05f);
    ASSERT_TRUE(Shown(cr.race_Lose_FR_CP));
    EXPECT_TRUE(button.interactable);
    EXPECT_FLOAT_EQ(label->color.a, 1);

    cr.Continue_CP_Mode();
    EXPECT_FALSE(Shown(cr.race_Lose_FR_CP));
    // The continue grants ten seconds, so this runs out the limit a second time.
    scene.Run(10.1f);
    ASSERT_TRUE(Shown(cr.race_Lose_FR_CP));
    // In free ride the used continue stays on the prompt but cannot be pressed, whereas the
    // level's prompt hides it.
    EXPECT_FALSE(button.interactable);
    EXPECT_FLOAT_EQ(label->color.r, 0.2f);
    EXPECT_FLOAT_EQ(label->color.a, 0.7f);
}
