// The guide arrow of a checkpoint race as the follow camera sees it: above the rider, its face
// turned to the camera, so it reads as an arrow and not as a sliver on the road.
#include <gtest/gtest.h>

#include <memory>

#include "content/riding_scene.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/headless/silent_audio.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "hud/selected_car_ui.h"
#include "races/car_selection.h"
#include "races/checkpoint_resetter.h"
#include "races/inter_level_info.h"
#include "tests/engine/ui/ui_fixture.h"
#include "vehicle/bike_control.h"

namespace {

class GuideArrow : public wheelie_test::UiTest {};

TEST_F(GuideArrow, FacesTheFollowCameraAboveTheRider) {
    world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
    world.Provide(engine::CreateSilentAudio(world));
    auto options = std::make_unique<hud::HudOptions>();
    options->tutorial = false;
    world.Provide(std::move(options));
    auto& info = world.CreateObject("InterLevelInfo").AddComponent<races::InterLevelInfo>();
    info.gameMode = races::gameModes::checkpoint;
    info.levelChoice = 17;
    {
        engine::World::BuildBatch batch(world);
        content::BuildRidingScene(world);
    }
    auto* selection = world.FindFirst<races::Car_Selection>();
    ASSERT_TRUE(selection && selection->currentBike);
    ASSERT_TRUE(selection->currentBike->theCR && selection->currentBike->theCR->helper);
    engine::GameObject* arrow = selection->currentBike->theCR->helper.get();
    // Through the countdown: the arrow shows once the race runs.
    for (int i = 0; i < 600 && !arrow->active_in_hierarchy(); ++i) Frame();
    ASSERT_TRUE(arrow->active_in_hierarchy());
    for (int i = 0; i < 30; ++i) Frame();  // turned toward the checkpoint, the camera settled

    engine::GameObject* camera = world.FindWithTag("MainCamera");
    ASSERT_TRUE(camera);
    engine::GameObject* shape_object = arrow->transform().Find("Shape");
    ASSERT_TRUE(shape_object);
    const engine::Transform& shape = shape_object->transform();
    const engine::Vec3 at = shape.position();
    const engine::Vec3 bike = selection->currentBike->transform().position();
    // Above the rider's head, so the road ahead stays clear.
    EXPECT_GT(at.y - bike.y, 1.9f);
    // The arrow's face (its outline's -Z) looks toward the camera, well off edge-on.
    const engine::Vec3 face = shape.rotation() * engine::Vec3{0, 0, -1};
    const engine::Vec3 to_camera = (camera->transform().position() - at).Normalized();
    EXPECT_GT(engine::Dot(face, to_camera), 0.5f);
}

}  // namespace
