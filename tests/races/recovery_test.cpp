#include <gtest/gtest.h>

#include "engine/physics/wheel_collider.h"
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

// Rides the current bike along +X over the fixture's ground for `seconds`, from `from`.
void RideAlongX(RaceScene& scene, Vec3 from, float seconds) {
    const Bike& bike = scene.current();
    bike.root->transform().SetPositionAndRotation(from, engine::Quat::Euler(0, 90, 0));
    for (int n = static_cast<int>(seconds * 60); n > 0; --n) {
        bike.body->SetVelocity({8, bike.body->velocity().y, 0});
        scene.world.Frame(1.0f / 60);
    }
    bike.body->SetVelocity({});
}

TEST(Recovery, FreeRideResetStandsTheBikeUprightOnTheGroundFacingTheWayItRode) {
    RaceScene scene;
    scene.Run(0.1f);
    const Bike& bike = scene.current();
    RideAlongX(scene, {0, 0.6f, 30}, 2);
    // Thrown 3 m up, rolled and spun round: it comes down where it is, the way it was riding.
    const float x = bike.root->transform().position().x;
    bike.root->transform().SetPositionAndRotation({x, 3, 30}, engine::Quat::Euler(10, 200, 80));
    bike.air->startAirTimer = true;
    bike.air->turnedAirTimerOnce = true;
    bike.control->currentGear = 3;
    scene.cr().PutVehicleOnLastCheckpoint();

    ExpectNear(bike.root->transform().position(), {x, 0, 30});  // no wheels: its root on the ground
    ExpectNear(bike.root->transform().euler_angles(), {0, 90, 0});
    ExpectNear(scene.cr().lastPosition, {x, 0, 30});
    EXPECT_TRUE(bike.body->is_kinematic);
    EXPECT_FALSE(bike.air->startAirTimer);
    EXPECT_FALSE(bike.air->turnedAirTimerOnce);
    EXPECT_EQ(scene.dc->noOfResets, 0);

    scene.Run(0.2f);
    EXPECT_TRUE(bike.body->is_kinematic);
    ExpectNear(bike.root->transform().position(), {x, 0, 30});  // frozen where it was put
    scene.Run(0.1f);
    EXPECT_FALSE(bike.body->is_kinematic);
    EXPECT_EQ(bike.control->currentGear, 0);

    // Far from anywhere it rode, it keeps its own heading.
    bike.root->transform().SetPositionAndRotation({-300, 2, -300}, engine::Quat::Euler(0, 40, 30));
    scene.cr().PutVehicleOnLastCheckpoint();
    ExpectNear(bike.root->transform().position(), {-300, 0, -300});
    EXPECT_NEAR(Yaw(*bike.root), 40, 1e-3);
}

// The put-back height follows the bike's wheels as they are now: one fitted, moved under
// another part, or taken off between two resets.
TEST(Recovery, ResetHeightFollowsTheWheelsTheBikeHasNow) {
    RaceScene scene;
    scene.Run(0.1f);
    const Bike& bike = scene.current();
    auto reset_height = [&] {
        bike.root->transform().SetPositionAndRotation({0, 2, 30}, engine::Quat::Euler(0, 90, 0));
        scene.cr().PutVehicleOnLastCheckpoint();
        return bike.root->transform().position().y;
    };
    EXPECT_NEAR(reset_height(), 0, 1e-3);

    GameObject& fork = scene.world.CreateObject("fork", bike.root);
    fork.transform().SetLocalPosition({0, 0.5f, 0});
    GameObject& wheel = scene.world.CreateObject("wheel", &fork);
    auto& collider = wheel.AddComponent<engine::WheelCollider>();
    collider.radius = 0.4f;
    collider.suspension_distance = 0.2f;
    EXPECT_NEAR(reset_height(), 0.1f, 1e-3);  // 0.4 + 0.2 - 0.5 over its mount

    GameObject& low = scene.world.CreateObject("low", bike.root);
    low.transform().SetLocalPosition({0, 0.1f, 0});
    wheel.transform().SetParent(&low, false);
    EXPECT_NEAR(reset_height(), 0.5f, 1e-3);

    scene.world.Destroy(wheel);
    EXPECT_NEAR(reset_height(), 0, 1e-3);
}

// Where the bike is has no room or no road, a reset takes it back to the newest spot it rode.
TEST(Recovery, ResetWithoutRoadOrRoomUnderTheBikeGoesBackToTheLastRoadItRode) {
    enum class Where { kOverTheVoid, kInsideAWall, kUnderTheGround };
    for (Where where : {Where::kOverTheVoid, Where::kInsideAWall, Where::kUnderTheGround}) {
        RaceScene scene;
        GameObject& wall = scene.world.CreateObject("Wall");
        wall.layer = 9;
        wall.transform().SetLocalPosition({500, 2, 500});
        wall.AddComponent<engine::BoxCollider>().size = {10, 4, 10};
        scene.Run(0.1f);
        const Bike& bike = scene.current();
        races::Checkpoint_Resetter& cr = scene.cr();
        cr.collideLayers = engine::MaskOf(0) | engine::MaskOf(9);
        cr.roadLayers = engine::MaskOf(0);
        RideAlongX(scene, {100, 0.6f, 50}, 2);
        const float last_x = bike.root->transform().position().x;
        Vec3 spot = where == Where::kOverTheVoid   ? Vec3{2500, 1, 50}
                    : where == Where::kInsideAWall ? Vec3{500, 1, 500}
                                                   : Vec3{last_x, -8, 50};
        bike.root->transform().SetPosition(spot);
        cr.PutVehicleOnLastCheckpoint();
        Vec3 p = bike.root->transform().position();
        EXPECT_NEAR(p.y, 0, 1e-3) << int(where);
        EXPECT_NEAR(p.z, 50, 1e-3) << int(where);
        EXPECT_GT(p.x, last_x - RaceScene::kCourseLevel) << int(where);  // one of the newest spots
        EXPECT_LE(p.x, last_x + 1e-3f) << int(where);
        EXPECT_NEAR(Yaw(*bike.root), 90, 1) << int(where);
    }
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
    solo.AddComponent<engine::BoxCollider>().center = {0, 0.5f, 0};  // its root at its base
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
    EXPECT_LT(body.velocity().Length(), 0.5f);          // only one step of gravity
    EXPECT_LT(body.angular_velocity().Length(), 0.5f);  // from 2 rad/s: only the ground's push

    // In a race it goes to the reset point; the given road point is ignored.
    cr.playerInRace = true;
    cr.lastPosition = {1, 0, 2};
    cr.PutVehicleOnFixedPosition({50, 50, 50}, {0, 90, 0});
    ExpectNear(solo.transform().position(), {1, 0, 2});
    // Outside a race, the given road point at ground level, upright, facing its heading.
    cr.playerInRace = false;
    cr.PutVehicleOnFixedPosition({50, 50, 50}, {10, 90, 0});
    ExpectNear(solo.transform().position(), {50, 0, 50}, 0.05f);
    ExpectNear(solo.transform().euler_angles(), {0, 90, 0});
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
        // Free ride: ridden up to the edge of the ground (x 2000) and flown off it, the bike
        // falls; the rescue stands it on the ground it rode nearest the fall, not over the void
        // again, and it stays there.
        RaceScene scene;
        scene.Run(0.1f);
        const Bike& bike = scene.current();
        RideAlongX(scene, {1960, 0.6f, 20}, 4.5f);
        bike.root->transform().SetPosition({2030, 0.6f, 20});
        scene.Run(7.0f);
        EXPECT_LT(bike.root->transform().position().y, -200);  // over the void, falling
        scene.Run(0.3f);
        Vec3 p = bike.root->transform().position();
        EXPECT_NEAR(p.y, 0, 0.05f);
        EXPECT_GT(p.x, 1985);
        EXPECT_LT(p.x, 2000);
        EXPECT_NEAR(Yaw(*bike.root), 90, 1);
        scene.Run(3);
        EXPECT_GT(bike.root->transform().position().y, -1);
        EXPECT_NEAR(bike.root->transform().position().x, p.x, 0.1f);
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
