/*
 * Puts a bike into the start checkpoints of a small scene and follows the race manager from the
 * offer, through acceptance or refusal and the countdown, to the running clock, the time limit and
 * the checkpoint count. Triggers, prompts and timers advance as the scene runs, so the time spent
 * between two steps is part of each test. AcceptCourse gives several tests a race that has just
 * been accepted; its clock does not run until the countdown ends, 3.3 s later. The time text and
 * the ground check are tested apart from that path.
 */
#include "races/checkpoint_resetter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "race_scene.h"

using namespace race_test;
using races::Checkpoint_Resetter;

namespace {}  // namespace

TEST(TimeText, MinutesAndSecondsWithTwoDigits) {
    // Fractions are dropped, not rounded: 59.99 gives 59 s and does not spill into the next
    // minute. Minutes are not turned into hours, so 6000 / 60 gives 100m, and a negative time
    // reads as zero.
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {
        {75.3f, "01m 15s"}, {5.2f, "00m 05s"},    {600, "10m 00s"},   {60, "01m 00s"},
        {60.5f, "01m 00s"}, {59.99f, "00m 59s"},  {0, "00m 00s"},     {9.99f, "00m 09s"},
        {10, "00m 10s"},    {3599.5f, "59m 59s"}, {6000, "100m 00s"}, {-0.01f, "00m 00s"},
        {-75, "00m 00s"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Checkpoint_Resetter::GetTimeFromFloat(c.seconds), c.text) << c.seconds;
}

TEST(RaceOffer, StartCheckpointOffersOnlyWhenSlowAndNoPromptShown) {
    RaceScene scene;
    scene.Run(0.1f);
    auto& cr = scene.cr();
    vehicle::BikeControl& bike = *scene.current().control;

    // 20 is the limit itself and is already too fast; 19.9 below is slow enough. No frame runs
    // between setting the speed and making the offer, so the value holds.
    bike.speed =
        20;  // the drive controller may rewrite it: offer by hand through the start checkpoint
    races::Checkpoint& start = *scene.start_checkpoints[RaceScene::kCourseLevel];
    Checkpoint_Resetter::Course cps = start.allCheckpoints;
    cr.GiveCheckpointRaceStartPrompt({1, 2, 3}, {0, 90, 0}, start.raceObj.get(), "Fast", cps, 90,
                                     11, 70, 50);
    EXPECT_FALSE(Shown(cr.raceStartPrompt));
    EXPECT_EQ(cr.raceType, races::race_code::kNone);

    bike.speed = 19.9f;
    cr.GiveCheckpointRaceStartPrompt({1, 2, 3}, {0, 90, 0}, start.raceObj.get(), "Slow", cps, 90,
                                     11, 70, 50);
    ASSERT_TRUE(Shown(cr.raceStartPrompt));
    EXPECT_EQ(TextOf(cr.raceStartHeading), "Slow");
    EXPECT_EQ(cr.lastReward, 1200);
    EXPECT_EQ(TextOf(cr.raceStartRewardAmt), "1200 COINS");
    EXPECT_EQ(cr.raceType, races::race_code::kCheckpoint);
    // The offer takes over the whole course and its time limit before the rider has accepted.
    EXPECT_EQ(cr.allCPs.size(), 8u);
    EXPECT_FLOAT_EQ(cr.timeToComplete, 90);

    // A prompt already up ignores a second offer.
    cr.GiveParkourRaceStartPrompt({9, 9, 9}, {}, nullptr, "Other", {}, 3, 10, 5);
    EXPECT_EQ(TextOf(cr.raceStartHeading), "Slow");
    EXPECT_EQ(cr.raceType, races::race_code::kCheckpoint);
    // The first offer's position was 1 and the second's 9, so this shows that the refused offer
    // left no part of itself behind.
    EXPECT_EQ(cr.tempPos.x, 1);
}

TEST(RaceOffer, EachStartKindGivesItsRaceCodeAndThresholds) {
    struct Case {
        races::RaceType race;
        uint8_t code;
        float star2;
    } cases[] = {
        {races::RaceType::CheckpointRace, races::race_code::kCheckpoint, 70.6f},
        {races::RaceType::ParkourRace, races::race_code::kParkour, 70.6f},
        {races::RaceType::DriftRace, races::race_code::kAIRace, 70},
        {races::RaceType::AIRace, races::race_code::kAIRace, 70},
    };
    // Drift and AI starts share one race code, so the code alone does not tell them apart.
    // Checkpoint and parkour starts pass on 70.6 for two stars, the other two kinds 70.
    for (auto& c : cases) {
        RaceScene scene;
        // The kind is changed before the first frame runs, and a new scene is built for each case
        // so that no prompt or code carries over.
        scene.start_checkpoints[3]->race = c.race;
        scene.Run(0.1f);
        scene.current().control->speed = 0;
        scene.RideInto(3);
        scene.Run(0.1f);
        auto& cr = scene.cr();
        ASSERT_TRUE(Shown(cr.raceStartPrompt)) << int(c.race);
        EXPECT_EQ(cr.raceType, c.code);
        EXPECT_FLOAT_EQ(cr.val2Stars, c.star2);
        EXPECT_EQ(TextOf(cr.raceStartHeading), "Race 3");
        EXPECT_EQ(cr.tempRaceObj.get(), scene.start_checkpoints[3]->raceObj.get());
        EXPECT_FLOAT_EQ(cr.tempRot.y, 90);
        EXPECT_NEAR(cr.tempPos.x, 200, 1e-3);
    }
}

TEST(RaceOffer, TheOpponentsManagerIsNeverOffered) {
    RaceScene scene;
    scene.Run(0.1f);
    auto& cr = scene.cr();
    // The tag is what marks a manager as the opponent's; the same ride into the start would
    // otherwise bring up the prompt.
    cr.this_tag = "AIRacer";
    scene.RideInto(RaceScene::kCourseLevel);
    scene.Run(0.1f);
    EXPECT_FALSE(Shown(cr.raceStartPrompt));
    EXPECT_EQ(cr.raceType, races::race_code::kNone);
}

TEST(RaceOffer, LeavingTheStartTakesThePromptAwayAfterItsAnimation) {
    RaceScene scene;
    scene.Run(0.1f);
    scene.RideInto(RaceScene::kCourseLevel);
    scene.Run(0.1f);
    auto& cr = scene.cr();
    ASSERT_TRUE(Shown(cr.raceStartPrompt));
    scene.current().root->transform().SetPosition({-1000, 0.6f, -1000});
    scene.Run(0.1f);
    // The offered course is dropped as soon as the bike leaves, while the prompt object stays
    // active until its closing animation has played.
    EXPECT_TRUE(cr.allCPs.empty());
    EXPECT_EQ(scene.prompt_animator->current_state(), "Race Start Reversed");
    EXPECT_TRUE(Shown(cr.raceStartPrompt));  // still animating out
    scene.Run(0.5f);
    EXPECT_FALSE(Shown(cr.raceStartPrompt));
}

TEST(RaceOffer, RejectingAnyOfferSetsParkourCode) {
    for (auto race : {races::RaceType::CheckpointRace, races::RaceType::AIRace}) {
        RaceScene scene;
        scene.start_checkpoints[5]->race = race;
        scene.Run(0.1f);
        scene.RideInto(5);
        scene.Run(0.1f);
        auto& cr = scene.cr();
        ASSERT_TRUE(Shown(cr.raceStartPrompt));
        cr.RejectRaceStart();
        // Both kinds end on the parkour code and not on the kNone of a fresh manager, so
        // playerInRace is the value that tells whether a race is on.
        EXPECT_EQ(cr.raceType, races::race_code::kParkour);
        EXPECT_FALSE(cr.playerInRace);
        EXPECT_TRUE(cr.allCPs.empty());
        EXPECT_EQ(scene.prompt_animator->current_state(), "Race Start Reversed");
    }
}

TEST(RaceOffer, ATurnedDownOfferIsNotMadeAgainUntilTheBikeLeavesTheStart) {
    RaceScene scene;
    scene.Run(0.1f);
    scene.RideInto(5);
    scene.Run(0.1f);
    auto& cr = scene.cr();
    ASSERT_TRUE(Shown(cr.raceStartPrompt));
    cr.RejectRaceStart();
    scene.Run(1.5f);  // standing in the start long after the prompt went
    EXPECT_FALSE(Shown(cr.raceStartPrompt));
    // Far from every start, so the bike leaves the trigger; that is what lets the same start make
    // its offer again.
    scene.current().root->transform().SetPosition({-1000, 0.6f, -1000});
    scene.Run(0.1f);
    scene.RideInto(5);
    scene.Run(0.1f);
    EXPECT_TRUE(Shown(cr.raceStartPrompt));
    // Another start is offered at once, whatever was turned down.
    cr.RejectRaceStart();
    // Gives the rejected prompt time to close: a prompt still on screen would make the manager
    // ignore the next offer.
    scene.Run(0.6f);
    scene.RideInto(6);
    scene.Run(0.1f);
    EXPECT_TRUE(Shown(cr.raceStartPrompt));
    EXPECT_EQ(TextOf(cr.raceStartHeading), "Race 6");
}

// Accept a checkpoint race offered by riding into its start.
static Checkpoint_Resetter& AcceptCourse(RaceScene& scene) {
    // The scene needs a few frames to start before the bike is moved, and a few more afterwards
    // for the trigger to make its offer.
    scene.Run(0.1f);
    scene.RideInto(RaceScene::kCourseLevel);
    scene.Run(0.1f);
    Checkpoint_Resetter& cr = scene.cr();
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns a reference.
    EXPECT_TRUE(Shown(cr.raceStartPrompt));
    // Called directly, with no frame run afterwards, so callers get the manager at the very start
    // of the countdown and measure their times from here.
    cr.ConfirmRaceStart();
    return cr;
}

TEST(RaceAccept, ConfirmSetsTheRaceUpBeforeTheCountdown) {
    RaceScene scene;
    scene.current().root->transform().SetPosition(
        {600, 0.6f, 2});  // inside the start, off its centre
    auto& cr = AcceptCourse(scene);
    const Bike& bike = scene.current();

    EXPECT_FALSE(Shown(cr.raceStartPrompt));
    EXPECT_TRUE(cr.playerInRace);
    EXPECT_FALSE(cr.startRecordingTime);
    // Control is taken from the rider and the bike is held as well; the countdown gives the two
    // back at different moments.
    EXPECT_FALSE(bike.control->activeControl);
    EXPECT_TRUE(scene.ui->stopSelectedCar);
    EXPECT_FLOAT_EQ(cr.initTTC, 90);
    EXPECT_EQ(TextOf(cr.checkpointsCollectedTxt), "0/8");
    // A checkpoint race shows the time left, so the label begins at the full limit: 90 s is 01m
    // 30s.
    EXPECT_EQ(TextOf(cr.raceTimerTxt), "TIMER: 01m 30s");
    EXPECT_TRUE(Shown(scene.ui->allCheckpointModeUI[0]));
    EXPECT_TRUE(Shown(cr.tempRaceObj));
    for (auto& start : scene.starts) EXPECT_FALSE(Shown(start));
    EXPECT_FALSE(scene.gmr->enabled());
    EXPECT_TRUE(scene.sound->eventMusicPlaying);
    // The put-back onto the start was counted, then cleared with the other race counters.
    EXPECT_EQ(scene.dc->noOfResets, 0);
    // A kinematic body is not moved by forces, so the bike keeps its place on the start while the
    // countdown runs.
    EXPECT_TRUE(bike.body->is_kinematic);
    EXPECT_NEAR(bike.root->transform().position().z, 0, 1e-4);
    EXPECT_NEAR(bike.root->transform().position().x, 600, 1e-4);
    // First checkpoint shown, the others hidden.
    EXPECT_EQ(cr.checkpointToCollect.get(), scene.course[0]);
    EXPECT_TRUE(scene.course[0]->active_self());
    // Index 0 is skipped because it is the one checkpoint that must be showing.
    for (size_t i = 1; i < scene.course.size(); ++i) EXPECT_FALSE(scene.course[i]->active_self());
}

TEST(RaceAccept, CountdownHandsControlBack3Point3ScaledSecondsLater) {
    for (float scale : {1.0f, 0.5f}) {
        RaceScene scene;
        auto& cr = AcceptCourse(scene);
        scene.world.time().time_scale = scale;
        // Turns scaled seconds into the real seconds that Run takes: at half speed, 0.45 s of the
        // countdown needs 0.9 s.
        auto real = [&](float s) { return s / scale; };
        const Bike& bike = scene.current();
        // The runs add up to 0.45, 0.55, 2.45, 2.55, 3.25 and 3.35 scaled seconds. They enclose
        // the three events closely: the screen appears at about 0.5 s, the hold is released at
        // about 2.5 s, and control and the clock come at about 3.3 s.
        scene.Run(real(0.45f));
        EXPECT_FALSE(Shown(scene.ui->countDownScreen));
        scene.Run(real(0.1f));
        EXPECT_TRUE(Shown(scene.ui->countDownScreen));
        scene.Run(real(1.9f));  // 2.45 s
        EXPECT_TRUE(scene.ui->stopSelectedCar);
        scene.Run(real(0.1f));
        EXPECT_FALSE(scene.ui->stopSelectedCar);
        scene.Run(real(0.7f));  // 3.25 s
        EXPECT_FALSE(bike.control->activeControl) << scale;
        EXPECT_FALSE(cr.startRecordingTime);
        scene.Run(real(0.1f));
        EXPECT_TRUE(bike.control->activeControl) << scale;
        EXPECT_TRUE(cr.startRecordingTime);
        EXPECT_FALSE(Shown(scene.ui->countDownScreen));
    }
}

TEST(RaceAccept, AcceptingDuringACountdownRestartsIt) {
    RaceScene scene;
    auto& cr = AcceptCourse(scene);
    scene.Run(2.0f);
    ASSERT_TRUE(Shown(scene.ui->countDownScreen));
    // The second acceptance hides the screen at once and begins the wait anew; the first countdown
    // must not go on beside it.
    cr.ConfirmRaceStart();
    EXPECT_FALSE(Shown(scene.ui->countDownScreen));
    scene.Run(1.6f);  // 3.6 s after the first acceptance
    // The first countdown would have ended at 3.3 s, but the second is just 1.6 s old, so control
    // here would mean the old one had survived.
    EXPECT_FALSE(scene.current().control->activeControl);
    EXPECT_FALSE(cr.startRecordingTime);
    scene.Run(1.8f);  // 3.4 s after the second
    EXPECT_TRUE(scene.current().control->activeControl);
    EXPECT_TRUE(cr.startRecordingTime);
}

TEST(RaceClock, KeepsGameTimeWhateverTheFrameRate) {
    // Per frame a fixed step would run the clock 2.9x fast at 144 fps and 0.6x at 30.
    for (float dt : {1.0f / 144, 1.0f / 30}) {
        RaceScene scene;
        scene.Run(0.1f);
        auto& cr = scene.cr();
        // The code and the clock flag are set by hand to skip the offer and the countdown. A
        // parkour race shows the time ridden, so the label counts up.
        cr.raceType = races::race_code::kParkour;
        cr.startRecordingTime = true;
        // Rounded to whole frames: 1.2 s is 172.8 frames at 144 fps, run as 173, and 36 at 30 fps.
        // The error stays within the 0.01 s allowed.
        const int frames = static_cast<int>(std::lround(1.2f / dt));
        for (int i = 0; i < frames; ++i) scene.world.Frame(dt);
        EXPECT_NEAR(cr.raceTimer, 1.2f, 0.01f) << dt;
        EXPECT_EQ(TextOf(cr.raceTimerTxt), "TIMER: 00m 01s");
        // Slow motion runs it at a tenth; a pause stops it.
        scene.world.time().time_scale = 0.1f;
        for (int i = 0; i < frames; ++i) scene.world.Frame(dt);
        // The same frames at a tenth of the speed add 0.12 s to the 1.2 s.
        EXPECT_NEAR(cr.raceTimer, 1.32f, 0.01f) << dt;
        scene.world.time().time_scale = 0;
        for (int i = 0; i < frames; ++i) scene.world.Frame(dt);
        EXPECT_NEAR(cr.raceTimer, 1.32f, 0.01f) << dt;
    }
}

TEST(RaceClock, TimeLimitCountsFrameTimeAndFreezesTheWorldAtZero) {
    RaceScene scene;
    auto& cr = AcceptCourse(scene);
    // Ends about 0.1 s after the clock starts, which is the 0.1 taken off the limit in the check
    // below.
    scene.Run(3.4f);
    ASSERT_TRUE(cr.startRecordingTime);
    const float clock = cr.raceTimer;
    scene.Run(1.0f, 1.0f / 30);
    EXPECT_NEAR(cr.timeToComplete, 90 - 0.1f - 1.0f, 0.05f);
    // The limit counts down and the race clock counts up by the same amount, whatever the frame
    // length.
    EXPECT_NEAR(cr.raceTimer - clock, 1.0f, 1e-3);
    EXPECT_EQ(TextOf(cr.raceTimerTxt),
              "TIMER: " + Checkpoint_Resetter::GetTimeFromFloat(cr.timeToComplete));

    // Less than the run that follows, so the limit is overshot; it must stop at exactly 0 and not
    // go negative.
    cr.timeToComplete = 0.01f;
    scene.Run(0.1f);
    EXPECT_EQ(cr.timeToComplete, 0);
    EXPECT_TRUE(cr.gameAlreadyLost);
    EXPECT_FALSE(cr.playerInRace);
    EXPECT_EQ(scene.world.time().time_scale, 0);
    // The loss zeroes the fixed step as well as the time scale, so ResetTime has to restore both,
    // to 0.02 and 1.
    EXPECT_EQ(scene.world.time().fixed_delta, 0);
    EXPECT_TRUE(Shown(cr.race_Lose_FR_CP));  // free ride
    EXPECT_TRUE(scene.ui->continueRewarded_CP_FR->interactable);
    EXPECT_FALSE(Shown(scene.ui->allCheckpointModeUI[0]));

    cr.ResetTime();
    EXPECT_EQ(scene.world.time().time_scale, 1);
    EXPECT_FLOAT_EQ(scene.world.time().fixed_delta, 0.02f);
}

TEST(RaceCheckpoints, CountNeverRunsPastTheCourse) {
    struct Case {
        int checkpoints;
        int collects;
        const char* text;
        int collected;
    } cases[] = {
        {0, 0, "0/0", 0}, {0, 2, "0/0", 0}, {3, 1, "1/3", 1}, {3, 3, "3/3", 3}, {3, 5, "3/3", 3}};
    // The count stops at the length of the course: with three checkpoints, the fourth and fifth
    // collections change nothing. An empty course counts as being on its last checkpoint from the
    // beginning.
    for (auto& c : cases) {
        SceneOptions options;
        options.course_checkpoints = c.checkpoints;
        RaceScene scene(options);
        auto& cr = AcceptCourse(scene);
        // Collects by direct call, so the count can be pushed past the end, which riding a
        // finished course would not do.
        for (int i = 0; i < c.collects; ++i) cr.CheckpointRace_CollectCheckpoint();
        EXPECT_EQ(TextOf(cr.checkpointsCollectedTxt), c.text) << c.checkpoints << "/" << c.collects;
        EXPECT_EQ(cr.checkpointsCollected, c.collected);
        EXPECT_EQ(cr.AreWeOnLastCheckpoint(), c.collected == c.checkpoints);
        // The check keeps the index inside the course; once everything is collected there is no
        // next checkpoint and the reference is empty.
        if (c.collected < c.checkpoints)
            EXPECT_EQ(cr.checkpointToCollect.get(), scene.course[c.collected]);
        else
            EXPECT_FALSE(cr.checkpointToCollect);
        scene.Run(0.1f);  // the guide arrow and the frame step run on the short course too
    }
}

TEST(RaceCheckpoints, EnteringACheckpointMovesTheResetPointToItsGround) {
    RaceScene scene;
    auto& cr = AcceptCourse(scene);
    scene.Run(3.4f);
    GameObject* first = scene.course[0];
    scene.current().root->transform().SetPosition(first->transform().position() + Vec3{0, 0.6f, 0});
    scene.Run(0.1f);
    EXPECT_EQ(TextOf(cr.checkpointsCollectedTxt), "1/8");
    EXPECT_EQ(cr.checkpointToCollect.get(), scene.course[1]);
    EXPECT_NEAR(cr.lastPosition.x, first->transform().position().x, 1e-4);
    // The reset point takes the checkpoint's place at ground height, not the 0.6 m at which the
    // bike was set down.
    EXPECT_EQ(cr.lastPosition.y, 0);
}

TEST(RaceFrame, GroundCheckFollowsTheBoxOverlap) {
    RaceScene scene;
    scene.Run(0.2f);
    EXPECT_TRUE(scene.cr().colliding);
    scene.current().root->transform().SetPosition({0, 30, 0});
    // A single frame of 0.02 s, in which the bike falls just a few millimetres from 30 m, so the
    // overlap is tested in the air. It also shows that the flag follows within one frame.
    scene.world.Frame(1.0f / 50);
    EXPECT_FALSE(scene.cr().colliding);
}
