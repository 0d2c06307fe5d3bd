// The race manager's AI race on the small race scene: the finish that decides the race, the
// place label, the wrong-way warning with the drift score, and the rider's route tracker.
#include <gtest/gtest.h>

#include <string>

#include "ai/ai_movement.h"
#include "ai/ai_path.h"
#include "content/route_builder.h"
#include "economy/stored_keys.h"
#include "race_scene.h"
#include "races/player_position.h"
#include "races/route_chain.h"

using namespace race_test;

namespace {

// AI race level 27 chosen in the garage, past its countdown; bike 1 stands in as the opponent
// with its own manager and AI rider, linked to the rider as the race set-up links them. A finish
// gate stands far down the road.
struct AIRaceScene {
    explicit AIRaceScene(bool economy = false)
        : scene(Options(economy)), rider(*scene.bikes[0].cr), opponent(scene.bikes[1]) {
        scene.Run(3.5f);
        opponent.root->SetActive(true);
        opponent.control->activeControl = false;
        opponent.root->transform().SetPosition({-400, 0.6f, 0});
        opponent.cr->this_tag = "AIRacer";
        opponent.cr->AIRacer = scene.bikes[0].control;
        opponent_rider = &opponent.root->AddComponent<ai::AI_Movement>();
        opponent_rider->startRacing = false;
        rider.AIRacer = opponent.control;
        finish = &scene.world.CreateObject("Finish");
        finish->transform().SetPosition({0, 0, -300});
        auto& box = finish->AddComponent<engine::BoxCollider>();
        box.is_trigger = true;
        box.size = {12, 4, 3};
        auto& cp = finish->AddComponent<races::Checkpoint>();
        cp.use = races::uses::RaceEnd;
        cp.race = races::RaceType::AIRace;
        scene.Run(0.1f);
    }
    static SceneOptions Options(bool economy) {
        SceneOptions o;
        o.mode = races::gameModes::AIRace;
        o.level = RaceScene::kAILevel;
        o.economy = economy;
        return o;
    }
    void Put(const Bike& bike, Vec3 at) { bike.root->transform().SetPosition(at); }
    void EnterFinish(const Bike& bike) {
        Put(bike, {0, 0.6f, -300});
        scene.Run(0.1f);
    }

    RaceScene scene;
    races::Checkpoint_Resetter& rider;
    const Bike& opponent;
    ai::AI_Movement* opponent_rider = nullptr;
    GameObject* finish = nullptr;
};

class AIRace : public ::testing::Test, public AIRaceScene {};

TEST(AIRaceFinish, TheRidersFinishWinsUnlessTheOpponentWasThereFirst) {
    struct Case {
        float rider_time;
        float opponent_time;  // the rider's clock when the opponent finished; 0 when it did not
        bool lost;
    } cases[] = {{80.0f, 79.5f, true}, {80.0f, 0, false}, {80.0f, 80.5f, false}};
    for (const Case& c : cases) {
        AIRaceScene race;
        race.rider.raceTimer = c.rider_time;
        race.rider.raceTimer1 = c.opponent_time;
        race.EnterFinish(race.scene.bikes[0]);
        EXPECT_NEAR(race.rider.reachTime, c.rider_time, 0.1f);
        EXPECT_FALSE(race.rider.playerInRace);
        EXPECT_FALSE(race.rider.startRecordingTime);
        EXPECT_EQ(race.rider.gameAlreadyLost, c.lost);
        EXPECT_EQ(Shown(race.rider.race_LosePrompt_Drift), c.lost);
        EXPECT_EQ(race.scene.world.time().time_scale == 0, c.lost);
        race.scene.Run(0.5f);
        EXPECT_EQ(Shown(race.rider.raceEndPrompt_Drift), !c.lost) << c.opponent_time;
        if (c.lost) {
            EXPECT_EQ(race.scene.ui->AI_Level_num_failed_txt->text, "LEVEL03");
        }
    }
}

// The result of a finish on level 27 with rewards 1000 / 400 / 200, no resets and no nitro: the
// completion reward in full the first time and a quarter on a repeat, the bonuses a quarter; the
// best time kept unless beaten or equalled; a loss pays and stores nothing.
TEST(AIRaceResult, AWinPaysAndStoresTheBestTimeALossNeither) {
    using races::Checkpoint_Resetter;
    constexpr int kLevel = RaceScene::kAILevel;
    struct Case {
        const char* name;
        float stored_best;  // 0: never finished
        float finish;
        float opponent;  // the rider's clock at the opponent's finish; 0 when it did not
        int32_t paid;
        float best_after;
        float best_shown;
        int stars;
    } cases[] = {
        {"first", 0, 50, 0, 1150, 50, 50, 2},
        {"slower repeat", 45, 50, 0, 400, 45, 45, 2},
        {"opponent later", 60, 50, 55, 400, 50, 50, 2},
        {"faster repeat", 60, 39.5f, 0, 400, 39.5f, 39.5f, 3},
        {"slowest", 0, 70, 0, 1150, 70, 70, 1},
        {"lost", 45, 50, 49, 0, 45, 0, 0},
    };
    for (const Case& c : cases) {
        AIRaceScene race(true);
        auto& record = race.scene.rewards->allRewards[kLevel];
        record.completionReward = 1000;
        record.secondaryReward = 400;
        record.tertiaryReward = 200;
        if (c.stored_best > 0)
            race.scene.times->SetTimeForLevel(kLevel, c.stored_best);
        race.rider.val3Stars = 40;
        race.rider.val2Stars = 60;
        const int32_t before = race.scene.wallet->money();
        race.rider.raceTimer = c.finish;
        race.rider.raceTimer1 = c.opponent;
        race.EnterFinish(race.scene.bikes[0]);
        race.scene.Run(0.5f);
        const bool won = c.paid > 0;
        const hud::Selected_Car_UI& ui = *race.scene.ui;
        EXPECT_EQ(Shown(ui.raceEndPrompt_Drift), won) << c.name;
        EXPECT_EQ(race.scene.wallet->money() - before, c.paid) << c.name;
        EXPECT_EQ(race.rider.lastRace.coins, c.paid) << c.name;
        EXPECT_NEAR(race.scene.times->allTimes[kLevel], c.best_after, 0.05f) << c.name;
        EXPECT_EQ(race.scene.store->GetInt(economy::keys::kModeComplete), won ? 1 : 0) << c.name;
        EXPECT_EQ(race.rider.lastRace.stars, c.stars) << c.name;
        if (!won)
            continue;
        // The reach time is the clock at the finish's frame, a step past the set time.
        const float finish = race.rider.reachTime;
        EXPECT_EQ(ui.driftPointsTxt->text, Checkpoint_Resetter::GetTimeFromFloat(finish));
        EXPECT_EQ(
            ui.bestDriftPointsTxt->text,
            Checkpoint_Resetter::GetTimeFromFloat(c.best_shown == c.finish ? finish : c.best_shown))
            << c.name;
        EXPECT_EQ(ui.AI_Level_num_txt->text, "LEVEL03");
        EXPECT_EQ(ui.totalRewardDriftTxt->text, std::to_string(c.paid));
        EXPECT_EQ(ui.noDamageDriftRewardTxt->text, "100");
        EXPECT_EQ(ui.noNOSDriftRewardTxt->text, "50");
        EXPECT_TRUE(Shown(ui.claim2x_Drift));
    }
}

// The advert doubles an AI race result once, on its own screen; OK then removes the opponent
// and gives the rider the bike.
TEST(AIRaceResult, TheDoubleIsPaidOnceAndOKRemovesTheOpponent) {
    AIRaceScene race(true);
    auto& record = race.scene.rewards->allRewards[RaceScene::kAILevel];
    record.completionReward = 1000;
    record.secondaryReward = 400;
    record.tertiaryReward = 200;
    race.rider.raceTimer = 50;
    race.EnterFinish(race.scene.bikes[0]);
    race.scene.Run(0.5f);
    const int32_t paid = race.scene.wallet->money();
    race.rider.Double_Rewarded_Ad();
    race.rider.Double_Rewarded_Ad();
    const hud::Selected_Car_UI& ui = *race.scene.ui;
    EXPECT_EQ(race.scene.wallet->money(), paid + 1150);
    EXPECT_EQ(ui.doubleRewardTxt_Drift->text, "2300");
    EXPECT_TRUE(ui.doubleRewardTxt_Drift->game_object().active_self());
    EXPECT_FALSE(Shown(ui.claim2x_Drift));
    EXPECT_FALSE(ui.doubleRewardTxt_CP->game_object().active_self());

    race.scene.bikes[0].control->activeControl = false;
    race.opponent.control->isAIControlled = true;
    race.rider.OKCompletedRace();
    EXPECT_FALSE(race.opponent.root->active_self());
    EXPECT_FALSE(race.opponent.control->isAIControlled);
    EXPECT_TRUE(race.scene.bikes[0].control->activeControl);
}

TEST_F(AIRace, AFinishAfterTheLossChangesNothing) {
    rider.raceTimer = 80;
    rider.raceTimer1 = 79.5f;
    EnterFinish(scene.bikes[0]);
    ASSERT_TRUE(rider.gameAlreadyLost);
    scene.world.time().time_scale = 1;
    scene.world.time().fixed_delta = 0.02f;
    Put(scene.bikes[0], {0, 0.6f, 0});
    scene.Run(0.2f);
    rider.raceTimer = 90;
    EnterFinish(scene.bikes[0]);
    scene.Run(0.5f);
    EXPECT_FALSE(Shown(rider.raceEndPrompt_Drift));
    EXPECT_NEAR(rider.reachTime, 90, 0.1f);
}

// The opponent's finish only keeps the rider's clock at that moment, once, and lets its bike
// coast; the race goes on until the rider's own finish.
TEST_F(AIRace, TheOpponentsFinishKeepsTheRidersTimeOnceAndLetsItCoast) {
    rider.raceTimer = 41;
    opponent.control->isAIControlled = true;
    EnterFinish(opponent);
    EXPECT_NEAR(rider.raceTimer1, 41, 0.1f);
    EXPECT_FALSE(opponent.control->isAIControlled);
    EXPECT_TRUE(rider.playerInRace);
    EXPECT_FALSE(Shown(rider.race_LosePrompt_Drift));
    // Put back behind the line, it rides through again later.
    Put(opponent, {-400, 0.6f, 0});
    scene.Run(0.5f);
    EnterFinish(opponent);
    EXPECT_NEAR(rider.raceTimer1, 41, 0.1f);
}

TEST_F(AIRace, ThePlaceLabelComparesRouteProgress) {
    struct Case {
        int rider_count, opponent_count;
        bool opponent_done, no_opponent;
        const char* label;
    } cases[] = {
        {12, 12, false, false, "1/2"},  // a tie counts as first
        {13, 12, false, false, "1/2"}, {11, 12, false, false, "2/2"},
        {20, 12, true, false, "2/2"},  // the opponent is through
        {12, 0, false, true, "2/2"},
    };
    for (const Case& c : cases) {
        rider.AIRacer = c.no_opponent ? nullptr : opponent.control;
        rider.checkpointsCollected = c.rider_count;
        opponent.cr->checkpointsCollected = c.opponent_count;
        opponent_rider->completedRace = c.opponent_done;
        scene.Run(0.05f);
        EXPECT_EQ(rider.checkpositionTxt->text, c.label)
            << c.rider_count << " " << c.opponent_count;
        EXPECT_EQ(rider.AIRacePlace(), c.label[0] - '0');
    }
}

// The next checkpoint 100 m ahead: riding away from it shows the warning once 150 m further
// than the closest seen, and hides it as soon as the rider is back within that; drifting scores
// only while the warning is off.
TEST_F(AIRace, WrongWayWarningAndDriftScore) {
    GameObject& next = scene.world.CreateObject("Next");
    next.transform().SetPosition({0, 0, 100});
    GameObject& start = scene.world.CreateObject("Start");
    rider.allCPs = {&start, &next};
    Put(scene.bikes[0], {0, 0.6f, 0});
    scene.Run(0.05f);
    rider.AIRaceCheckPointCollected(1);
    EXPECT_EQ(rider.checkpointToCollect.get(), &next);
    EXPECT_NEAR(rider.minDist, 100, 1);
    struct Step {
        float z;
        bool warning;
    } steps[] = {{40, false}, {-100, false}, {-115, true}, {-250, true}, {-105, false}};
    for (const Step& s : steps) {
        Put(scene.bikes[0], {0, 0.6f, s.z});
        scene.Run(0.05f);
        EXPECT_EQ(Shown(rider.wrongSideObj), s.warning) << s.z;
    }
    EXPECT_NEAR(rider.minDist, 60, 1);  // the closest it came, at z = 40
    scene.bikes[0].control->driftingNow = true;
    rider.driftModeCurrentDrift = 0;
    Put(scene.bikes[0], {0, 0.6f, -250});
    scene.Run(1);
    EXPECT_EQ(rider.driftModeCurrentDrift, 0);
    Put(scene.bikes[0], {0, 0.6f, 40});
    scene.Run(1);
    EXPECT_NEAR(rider.driftModeCurrentDrift, 10, 0.5f);
}

// The rider's tracker on a route of markers 50 m apart: each marker reached makes the checkpoint
// of the index after it the next; markers behind the rider never move the progress back; the
// reset point follows the marker. Off, the tracker ignores the markers.
TEST_F(AIRace, RouteMarkersMoveTheProgressOnlyForward) {
    content::Route markers;
    markers.name = "Markers";
    for (int i = 0; i < 6; ++i) markers.nodes.push_back({{0, 1, 50.0f * i}});
    ai::AI_Path& path = content::BuildRoute(scene.world, markers, nullptr, true);
    rider.allCPs.clear();
    for (auto& node : path.nodes) rider.allCPs.push_back(node);
    auto& tracker = scene.bikes[0].root->AddComponent<races::playerPosition>();
    tracker.theCR = &rider;
    tracker.referencePath = path;
    tracker.endIndex = 6;
    scene.Run(0.1f);
    EXPECT_EQ(tracker.currentIndex, 1);  // started on marker 0
    struct Step {
        int marker;
        int next;
    } steps[] = {{1, 2}, {2, 3}, {1, 3}, {4, 5}, {3, 5}};
    for (const Step& s : steps) {
        Put(scene.bikes[0], {0, 0.6f, 50.0f * s.marker});
        scene.Run(0.1f);
        Put(scene.bikes[0], {30, 0.6f, 50.0f * s.marker + 25});  // off the markers again
        scene.Run(0.1f);
        EXPECT_EQ(tracker.currentIndex, s.next) << s.marker;
        EXPECT_EQ(rider.checkpointsCollected, s.next);
        EXPECT_EQ(rider.checkpointToCollect.get(), rider.allCPs[static_cast<size_t>(s.next)].get());
    }
    EXPECT_NEAR(rider.lastPosition.z, 150, 0.1f);  // the last marker entered
    tracker.SetEnabled(false);
    Put(scene.bikes[0], {0, 0.6f, 250});
    scene.Run(0.1f);
    EXPECT_EQ(tracker.currentIndex, 5);
}

}  // namespace
