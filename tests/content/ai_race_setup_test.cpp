// The AI race set-up on the real riding scene: the first AI race chosen in the garage, its
// opponent copied from a template onto the level's route, held through the countdown and let
// go at the go; a retry replaces it.
#include <gtest/gtest.h>

#include "ai/ai_movement.h"
#include "content/riding_scene.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/headless/silent_audio.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "races/car_selection.h"
#include "races/checkpoint_resetter.h"
#include "races/game_manager_for_race.h"
#include "races/inter_level_info.h"
#include "races/player_position.h"
#include "tests/engine/ui/ui_fixture.h"
#include "vehicle/bike_control.h"

namespace {

// Used both as the fixed step and as the frame length, so game time and physics time advance by
// the same amount per frame. One second is about 50 frames.
constexpr float kStep = 0.02f;

// Starts the AI race as if it had been picked in the garage, then runs one second. Each test
// therefore begins with the opponent already placed and the countdown still going, and its own
// times add to that second.
class AIRaceSetUp : public wheelie_test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The instance is static and outlives a test's world, so it is cleared before this test
        // adds its own holder.
        races::InterLevelInfo::instance.reset();
        world.time().fixed_delta = kStep;
        world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
        world.Provide(engine::CreateSilentAudio(world));
        {
            // The holder gets its mode and level before the scene is built in the same batch, so
            // the choice is there for the set-up to read. The batch closes at the end of this
            // block, ahead of the lookups and the first frame.
            engine::World::BuildBatch batch(world);
            auto& holder = world.CreateObject("Holder").AddComponent<races::InterLevelInfo>();
            holder.gameMode = races::gameModes::AIRace;
            holder.levelChoice = 25;
            content::BuildRidingScene(world);
        }
        gmr = world.FindFirst<races::GameManagerForRace>(true);
        selection = world.FindFirst<races::Car_Selection>();
        Run(1);
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kStep) world.Frame(kStep);
    }
    // Looks the bike up afresh on each call, so after a retry it returns the new copy.
    // RaceOpponent must be set, as it is dereferenced unchecked.
    vehicle::BikeControl& Opponent() const {
        return *gmr->RaceOpponent->GetComponent<vehicle::BikeControl>();
    }

    races::GameManagerForRace* gmr = nullptr;
    races::Car_Selection* selection = nullptr;
};

TEST_F(AIRaceSetUp, TheOpponentIsACopyWithItsOwnManagerLinkedToTheRider) {
    ASSERT_TRUE(gmr->RaceOpponent);
    engine::GameObject& copy = *gmr->RaceOpponent;
    EXPECT_EQ(copy.transform().parent()->name, "All Bikes");
    EXPECT_TRUE(copy.active_self());
    // The templates stay switched off; the copy is what gets activated.
    for (auto& t : gmr->opponents) EXPECT_FALSE(t->active_self());
    vehicle::BikeControl& opponent = Opponent();
    races::Checkpoint_Resetter& rider = *selection->currentBikeCR;
    // Its manager serves the copy, not the template it came from.
    ASSERT_TRUE(opponent.theCR);
    EXPECT_TRUE(opponent.theCR->game_object().transform().IsChildOf(copy));
    EXPECT_EQ(opponent.theCR->myBC.get(), &opponent);
    EXPECT_EQ(opponent.theCR->parentBike.get(), &opponent);
    EXPECT_EQ(opponent.theCR->this_tag, "AIRacer");
    // The link runs both ways: the opponent's manager points at the rider's bike, and the rider's
    // manager points at the opponent's.
    EXPECT_EQ(opponent.theCR->AIRacer.get(), selection->currentBike.get());
    EXPECT_EQ(rider.AIRacer.get(), &opponent);
    // Both stand on the starts of their own routes of record 0.
    const races::levels& record = gmr->allLevels.at(0);
    auto* ai_rider = copy.GetComponent<ai::AI_Movement>();
    ASSERT_TRUE(ai_rider);
    EXPECT_EQ(ai_rider->myPath.get(), record.Ai_Race_Path.get());
    // endIndex is the node count, one past the last valid index: a route of 10 nodes, 0 to 9,
    // gives 10.
    EXPECT_EQ(ai_rider->endIndex, static_cast<int>(record.Ai_Race_Path->nodes.size()));
    const engine::Vec3 ai_start = record.Ai_Race_Path->nodes[0]->transform().position();
    EXPECT_LT(engine::Distance(copy.transform().position(), ai_start), 1.5f);
    auto* tracker = selection->currentBike->game_object().GetComponent<races::playerPosition>();
    ASSERT_TRUE(tracker && tracker->enabled());
    EXPECT_EQ(tracker->referencePath.get(), record.Player_Race_Path.get());
    const engine::Vec3 rider_start = record.Player_Race_Path->nodes[0]->transform().position();
    EXPECT_LT(engine::Distance(selection->currentBike->transform().position(), rider_start), 1.5f);
    // The rider's markers are numbered like the race's checkpoints.
    EXPECT_EQ(record.Player_Race_Path->nodes.size(), rider.allCPs.size());
}

TEST_F(AIRaceSetUp, TheOpponentWaitsForTheGoThenRides) {
    auto* ai_rider = gmr->RaceOpponent->GetComponent<ai::AI_Movement>();
    const engine::Vec3 start = gmr->RaceOpponent->transform().position();
    EXPECT_FALSE(ai_rider->startRacing);
    EXPECT_FALSE(Opponent().isAIControlled);
    // With the second from the set-up this is 2.5 s into the scene. The next run takes it to 5.5
    // s, past the go.
    Run(1.5f);  // still counting down
    EXPECT_LT(engine::Distance(gmr->RaceOpponent->transform().position(), start), 1.0f);
    Run(3);
    EXPECT_TRUE(ai_rider->startRacing);
    EXPECT_TRUE(Opponent().isAIControlled);
    EXPECT_TRUE(selection->currentBike->activeControl);
    EXPECT_GT(engine::Distance(gmr->RaceOpponent->transform().position(), start), 8.0f);
    EXPECT_GT(ai_rider->positionIndex, 0);
    // The copy's own manager counts checkpoints in step with its place on the route, so the two
    // numbers must agree while it rides.
    EXPECT_EQ(Opponent().theCR->checkpointsCollected, ai_rider->positionIndex);
}

TEST_F(AIRaceSetUp, ARetryReplacesTheOpponent) {
    // Runs past the go so that the first opponent is already racing; startRacing being false later
    // then points to a newly held one.
    Run(5);
    // The Ref turns false once its object is destroyed, so it can be tested after the retry, where
    // a raw pointer would dangle.
    engine::Ref<engine::GameObject> first = gmr->RaceOpponent;
    selection->currentBikeCR->RetryCompletedRace();
    Run(1);
    EXPECT_FALSE(first);  // destroyed
    ASSERT_TRUE(gmr->RaceOpponent);
    EXPECT_FALSE(gmr->RaceOpponent->GetComponent<ai::AI_Movement>()->startRacing);
    // The rider's manager must be linked again to the new copy, since its old link was to the
    // destroyed bike.
    EXPECT_EQ(selection->currentBikeCR->AIRacer.get(), &Opponent());
}

}  // namespace
