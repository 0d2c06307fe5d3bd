// The statistics collector and the air timer: on the race test scene (a wheel-less bike, so its
// air-time component sees it airborne unless told otherwise), and the arming wait on a real bike.
#include <gtest/gtest.h>

#include "content/bike_builder.h"
#include "content/city_builder.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/headless/silent_audio.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "hud/data_collector.h"
#include "hud/in_air_controls.h"
#include "tests/races/race_scene.h"
#include "tests/vehicle/test_bike.h"
#include "vehicle/bike_control.h"

namespace {

using race_test::Bike;
using race_test::RaceScene;

TEST(RideStatistics, LevelTestPassesWithinFortyDegreesOfUpright) {
    const std::pair<float, bool> cases[] = {
        {0, true},      {39, true},  {39.9f, true}, {40, false}, {180, false}, {320, false},
        {320.1f, true}, {321, true}, {360, true},   {-39, true}, {-40, true},  {-40.5f, false},
    };
    for (auto [angle, passes] : cases)
        EXPECT_EQ(hud::DataCollector::PassesLevelTest(angle), passes) << angle;
}

TEST(RideStatistics, JumpCountsAsLevelByTheBikesPitchAndRoll) {
    struct Case {
        float x, z;
        bool level;
    };
    for (Case c : {Case{39, 0, true}, Case{40, 0, false}, Case{-39, 0, true}, Case{-40, 0, false},
                   Case{0, 39, true}, Case{0, -41, false}, Case{20, -20, true}}) {
        RaceScene scene;
        scene.dc->theSCUI = scene.ui;
        scene.Run(0.1f);
        const Bike& bike = scene.current();
        bike.body->is_kinematic = true;
        bike.root->transform().SetRotation(engine::Quat::Euler(c.x, 90, c.z));
        scene.Run(1.0f / 60);
        EXPECT_EQ(scene.dc->jumpedSuccessfuly, c.level) << c.x << " " << c.z;
    }
}

// The flag needs all three of airborne, armed and a clear ground probe; the race's air time grows
// with it only inside a race, and so do the drift time and the boost flag.
TEST(RideStatistics, CountedFlightAndRaceTotals) {
    struct Case {
        bool airborne, armed, probe_clear, in_race;
    };
    const Case cases[] = {
        {true, true, true, true},  {true, true, true, false}, {false, true, true, true},
        {true, false, true, true}, {true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.airborne << c.armed << c.probe_clear << c.in_race);
        RaceScene scene;
        scene.dc->theSCUI = scene.ui;
        scene.Run(0.1f);
        const Bike& bike = scene.current();
        bike.body->is_kinematic = true;
        bike.root->transform().SetPosition({0, c.probe_clear ? 30.0f : 0.6f, 0});
        bike.air->SetEnabled(false);
        bike.air->grounded = !c.airborne;
        bike.air->startAirTimer = c.armed;
        bike.cr->playerInRace = c.in_race;
        bike.control->driftingNow = true;
        bike.control->shift = true;
        scene.Run(0.5f);
        const bool counted = c.airborne && c.armed && c.probe_clear;
        EXPECT_EQ(scene.dc->airTimersStartNow, counted);
        EXPECT_NEAR(scene.dc->totalAirTimeLastRace, counted && c.in_race ? 0.5f : 0, 0.02f);
        EXPECT_NEAR(scene.dc->totalDriftTimeLastRace, c.in_race ? 0.5f : 0, 0.02f);
        EXPECT_EQ(scene.dc->usedNOSLastRace, c.in_race);
    }
}

// The HUD's reset during a counted flight disarms the timer: the flight ends there.
TEST(RideStatistics, AResetDuringAFlightEndsIt) {
    RaceScene scene;
    scene.dc->theSCUI = scene.ui;
    scene.Run(0.1f);
    const Bike& bike = scene.current();
    bike.body->is_kinematic = true;
    bike.root->transform().SetPosition({0, 30, 0});
    bike.air->startAirTimer = bike.air->turnedAirTimerOnce = true;
    scene.Run(0.2f);
    ASSERT_TRUE(scene.dc->airTimersStartNow);
    scene.ui->ResetCar();
    scene.Run(1.0f / 60);
    EXPECT_FALSE(bike.air->startAirTimer);
    EXPECT_FALSE(scene.dc->airTimersStartNow);
}

// A real bike on a flat road: flights count only after 1.5 s on the ground since the last reset;
// a reset during the wait starts it again, its first wait no longer counting.
TEST(RideStatistics, AirTimerArmsAfterOneAndAHalfSecondsOnTheGround) {
    engine::World world;
    world.time().fixed_delta = 0.02f;
    world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
    world.Provide(engine::CreateSilentAudio(world));
    vehicle::BikeControl* bike = nullptr;
    {
        engine::World::BuildBatch batch(world);
        engine::GameObject& road = world.CreateObject("Road");
        road.tag = "street";
        road.layer = content::kCityLayer;
        bike_test::AddTiledGround(road, 100, 2, 2, -100, -100);
        bike = content::BuildBike(world, 0, nullptr, {0, 1.1f, 0}).control;
    }
    auto& air = *bike->game_object().GetComponent<hud::In_Air_Controls>();
    auto run = [&](float seconds) {
        for (int i = static_cast<int>(seconds * 60 + 0.5f); i > 0; --i) world.Frame(1.0f / 60);
    };
    run(0.5f);
    ASSERT_TRUE(air.grounded);
    EXPECT_TRUE(air.turnedAirTimerOnce);
    air.ResetAirTimer();
    run(1.3f);  // past the first wait's end
    EXPECT_FALSE(air.startAirTimer);
    run(0.3f);
    EXPECT_TRUE(air.startAirTimer);
    // The ground values while standing; the air values once lifted off.
    EXPECT_FLOAT_EQ(bike->myRigidbody->drag, air.groundDrag);
    bike->transform().SetPosition({0, 20, 0});
    run(0.1f);
    EXPECT_FALSE(air.grounded);
    EXPECT_FLOAT_EQ(bike->myRigidbody->drag, air.inAirDrag);
    EXPECT_TRUE(air.startAirTimer);

    // A copy made during the original's arming wait (as the AI opponent is copied) arms on its
    // own, and resetting it leaves the original's wait running.
    bike->transform().SetPosition({0, 1.1f, 0});
    bike->myRigidbody->SetVelocity({});
    run(0.5f);
    air.ResetAirTimer();
    run(0.2f);
    ASSERT_TRUE(air.grounded);
    ASSERT_TRUE(air.turnedAirTimerOnce);
    auto& copy = *world.Instantiate(bike->game_object()).GetComponent<hud::In_Air_Controls>();
    copy.transform().SetPosition({10, 1.1f, 0});
    copy.ResetAirTimer();
    run(1.4f);
    EXPECT_TRUE(air.startAirTimer);
    EXPECT_FALSE(copy.startAirTimer);
    run(0.3f);
    EXPECT_TRUE(copy.startAirTimer);
}

}  // namespace
