#include <gtest/gtest.h>

#include "race_scene.h"

using namespace race_test;

namespace {
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
float Yaw(const GameObject& o) {
    return o.transform().euler_angles().y;
}
}  // namespace

TEST(Recovery, FreeRideResetPutsTheBikeOnTheGroundUnderItFacingItsHeading) {
    RaceScene scene;
    scene.Run(0.1f);
    const Bike& bike = scene.current();
    bike.air->startAirTimer = true;
    bike.air->turnedAirTimerOnce = true;
    bike.root->transform().SetPositionAndRotation({5, 3, 7}, engine::Quat::Euler(10, 40, 5));
    bike.control->currentGear = 3;
    scene.cr().PutVehicleOnLastCheckpoint();

    ExpectNear(bike.root->transform().position(), {5, 0, 7});
    ExpectNear(bike.root->transform().euler_angles(), {0, 40, 0});
    ExpectNear(scene.cr().lastPosition, {5, 0, 7});
    EXPECT_TRUE(bike.body->is_kinematic);
    EXPECT_FALSE(bike.air->startAirTimer);
    EXPECT_FALSE(bike.air->turnedAirTimerOnce);
    EXPECT_EQ(scene.dc->noOfResets, 0);

    scene.Run(0.2f);
    EXPECT_TRUE(bike.body->is_kinematic);
    ExpectNear(bike.root->transform().position(), {5, 0, 7});  // frozen where it was put
    scene.Run(0.1f);
    EXPECT_FALSE(bike.body->is_kinematic);
    EXPECT_EQ(bike.control->currentGear, 0);
}

TEST(Recovery, InARaceResetsReuseTheResetPointAndAreCounted) {
    RaceScene scene;
    scene.Run(0.1f);
    auto& cr = scene.cr();
    const Bike& bike = scene.current();
    cr.playerInRace = true;
    cr.lastPosition = {30, 0, 40};
    cr.lastEulers = {0, 180, 0};
    for (int i = 0; i < 3; ++i) {
        bike.root->transform().SetPosition({100.0f * i, 5, 3});
        cr.PutVehicleOnLastCheckpoint();
        ExpectNear(bike.root->transform().position(), {30, 0, 40});
        scene.Run(0.3f);
    }
    EXPECT_EQ(scene.dc->noOfResets, 3);
    ExpectNear(cr.lastPosition, {30, 0, 40});
    EXPECT_NEAR(Yaw(*bike.root), 180, 1e-3);
}

TEST(Recovery, WithoutSeparateColliderTheManagersOwnObjectIsMovedAndStopped) {
    RaceScene scene;
    // A bike whose manager sits on the bike object itself, with the body.
    GameObject& solo = scene.world.CreateObject("Solo");
    auto& control = solo.AddComponent<vehicle::BikeControl>();
    auto& body = solo.AddComponent<engine::Rigidbody>();
    solo.AddComponent<engine::BoxCollider>();
    auto& cr = solo.AddComponent<races::Checkpoint_Resetter>();
    cr.myBC = &control;
    solo.transform().SetPositionAndRotation({-20, 4, 9}, engine::Quat::Euler(0, 30, 20));
    scene.Run(0.1f);
    body.SetVelocity({5, 0, 5});
    body.SetAngularVelocity({0, 2, 0});
    Vec3 p = solo.transform().position();

    cr.PutVehicleOnLastCheckpoint();
    ExpectNear(solo.transform().position(), {p.x, 0, p.z});
    ExpectNear(solo.transform().euler_angles(), {0, 30, 0});
    EXPECT_FALSE(body.is_kinematic);
    scene.world.Frame(1.0f / 50);
    EXPECT_LT(body.velocity().Length(), 0.5f);  // only one step of gravity
    EXPECT_LT(body.angular_velocity().Length(), 1e-3f);

    // In a race it goes to the reset point; the given road point is ignored.
    cr.playerInRace = true;
    cr.lastPosition = {1, 0, 2};
    cr.PutVehicleOnFixedPosition({50, 50, 50}, {0, 90, 0});
    ExpectNear(solo.transform().position(), {1, 0, 2});
    // Outside a race the road point, at height 0.
    cr.playerInRace = false;
    cr.PutVehicleOnFixedPosition({50, 50, 50}, {10, 90, 0});
    ExpectNear(solo.transform().position(), {50, 0, 50});
    EXPECT_NEAR(solo.transform().euler_angles().y, 90, 1e-3);
}

TEST(Recovery, FreezeDoesNotEndWhileTimeStandsStill) {
    RaceScene scene;
    scene.Run(0.1f);
    const Bike& bike = scene.current();
    scene.world.time().time_scale = 0;
    scene.cr().PutVehicleOnLastCheckpoint();
    scene.Run(2.0f);
    EXPECT_TRUE(bike.body->is_kinematic);
    scene.world.time().time_scale = 1;
    scene.Run(0.2f);
    EXPECT_TRUE(bike.body->is_kinematic);
    scene.Run(0.1f);
    EXPECT_FALSE(bike.body->is_kinematic);
}

TEST(Recovery, BikeBelowTheWorldIsRescuedEveryFrame) {
    {
        // Free ride: to the nearest road point, 2 units above it.
        RaceScene scene;
        scene.Run(0.1f);
        const Bike& bike = scene.current();
        bike.root->transform().SetPositionAndRotation({10, -250, 20},
                                                      engine::Quat::Euler(0, 45, 0));
        scene.world.Frame(1.0f / 60);
        EXPECT_GT(bike.root->transform().position().y, -248);
        ExpectNear(scene.cr().lastPosition, {10, 2, 20});
        EXPECT_NEAR(Yaw(*bike.root), 45, 1e-3);
        EXPECT_TRUE(bike.body->is_kinematic);
    }
    {
        // In a race: back to the reset point, counted.
        RaceScene scene;
        scene.Run(0.1f);
        auto& cr = scene.cr();
        const Bike& bike = scene.current();
        cr.playerInRace = true;
        cr.lastPosition = {7, 0, 8};
        bike.root->transform().SetPosition({0, -300, 0});
        scene.world.Frame(1.0f / 60);
        ExpectNear(bike.root->transform().position(), {7, 0, 8}, 0.05f);
        EXPECT_EQ(scene.dc->noOfResets, 1);
        scene.Run(0.5f);
        EXPECT_EQ(scene.dc->noOfResets, 1);  // back above the world: no more rescues
    }
}

TEST(Recovery, ChoosingAnotherBikeDuringTheFreezeLeavesNoBikeStuck) {
    RaceScene scene;
    scene.Run(0.1f);
    const Bike& first = scene.bikes[0];
    first.cr->PutVehicleOnLastCheckpoint();
    scene.cs->ChangeBike();  // hides the frozen bike: its routines end
    scene.Run(0.5f);
    scene.cs->ChangeBike();
    EXPECT_FALSE(first.body->is_kinematic);
    EXPECT_EQ(first.control->currentGear, 0);
}
