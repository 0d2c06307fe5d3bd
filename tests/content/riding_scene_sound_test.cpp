// The riding scene as the game loads it, heard on the silent device: the free-ride music and the
// chosen bike's engine play.
#include <gtest/gtest.h>

#include "content/riding_scene.h"
#include "engine/audio/audio_source.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/headless/silent_audio.h"
#include "engine/physics/physics_world.h"
#include "races/car_selection.h"
#include "services/sound_manager.h"
#include "tests/engine/ui/ui_fixture.h"
#include "vehicle/bike_control.h"

namespace {

class RidingSceneSound : public wheelie_test::UiTest {};

TEST_F(RidingSceneSound, FreeRideMusicAndTheBikesEnginePlay) {
    world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
    world.Provide(engine::CreateSilentAudio(world));
    {
        engine::World::BuildBatch batch(world);  // as a scene load builds
        content::BuildRidingScene(world);
    }
    for (int i = 0; i < 10; ++i) Frame();
    auto* sound = world.FindFirst<services::Sound_Manager>();
    ASSERT_TRUE(sound && sound->nonEventSound && sound->eventSound);
    EXPECT_EQ(sound->currentBGSound.get(), sound->nonEventSound.get());
    EXPECT_TRUE(sound->nonEventSound->is_playing());
    EXPECT_FALSE(sound->eventSound->is_playing());
    auto* selection = world.FindFirst<races::Car_Selection>();
    ASSERT_TRUE(selection && selection->currentBike);
    engine::AudioSource* idle = selection->currentBike->bikeSounds.IdleEngine.get();
    ASSERT_TRUE(idle);
    EXPECT_TRUE(idle->is_playing());
}

}  // namespace
