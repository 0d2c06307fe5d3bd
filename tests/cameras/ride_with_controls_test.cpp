// The on-screen controls on the real riding scene: a scripted thumb on the throttle rides the
// chosen bike away through the follow camera, and the camera and speedometer follow it.

#include <gtest/gtest.h>

#include "cameras/bike_camera.h"
#include "cameras/riding_controls.h"
#include "content/riding_scene.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/log.h"
#include "engine/physics_world.h"
#include "engine/scripted_input.h"
#include "engine/ui/text.h"
#include "races/car_selection.h"
#include "tests/engine/ui/ui_fixture.h"
#include "vehicle/bike_control.h"

namespace {

class RideWithControls : public wheelie_test::UiTest {};

TEST_F(RideWithControls, ScriptedThrottleRidesTheChosenBike) {
    world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
    std::string error;
    auto timeline = engine::InputTimeline::Parse("0.5 control:throttle 1\n", error);
    ASSERT_TRUE(timeline) << error;
    world.Provide(std::make_unique<engine::ScriptedInput>(world, std::move(*timeline)));
    cameras::BikeCamera* camera = nullptr;
    cameras::RidingControls controls;
    {
        engine::World::BuildBatch batch(world);  // as a scene load builds
        content::BuildRidingScene(world);
        camera = world.FindFirst<cameras::BikeCamera>();
        ASSERT_TRUE(camera);
        controls = cameras::BuildRidingControls(root(), *camera);
    }
    for (int i = 0; i < 60 * 6; ++i) Frame();

    auto* selection = world.FindFirst<races::Car_Selection>();
    ASSERT_TRUE(selection && selection->currentBike);
    const vehicle::BikeControl& bike = *selection->currentBike;
    EXPECT_EQ(bike.controlMode, vehicle::ControlMode::touch);
    EXPECT_EQ(bike.accelFwd, 1);
    EXPECT_GT(bike.speed, 5);
    EXPECT_EQ(controls.speed->text, std::to_string(static_cast<int>(bike.groundSpeed)));
    // The chase view keeps the bike about its distance ahead of the camera.
    const float gap = engine::Distance(camera->transform().position(), bike.transform().position());
    EXPECT_LT(gap, 8);
}

}  // namespace
