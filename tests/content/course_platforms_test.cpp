// A course's moving platform on real Bullet physics: it shuttles along its track and back, and a
// game bike dropped onto its deck rides along with it.
#include "content/course_platforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "content/bike_builder.h"
#include "content/city_builder.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/headless/silent_audio.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "hud/platforms.h"
#include "tests/vehicle/test_bike.h"
#include "vehicle/bike_control.h"

namespace {

using engine::Vec3;

constexpr float kFrame = 1.0f / 60;

// One platform on flat ground, 3 m/s over 10 m along world −Z and back; with `bike_yaw`, bike 0
// just over its deck facing that way.
struct PlatformOnTheGround {
    engine::World world;
    const engine::GameObject* deck = nullptr;
    const content::PlatformTrack* track = nullptr;
    vehicle::BikeControl* bike = nullptr;

    explicit PlatformOnTheGround(std::optional<float> bike_yaw = std::nullopt) {
        world.time().fixed_delta = 0.02f;
        world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
        world.Provide(engine::CreateSilentAudio(world));
        engine::World::BuildBatch batch(world);
        engine::GameObject& ground = world.CreateObject("Ground");
        ground.tag = "street";
        ground.layer = content::kRoadLayer;
        bike_test::AddTiledGround(ground, 100, 4, 4, -200, -200);
        content::ParkourCourse course;
        content::CoursePlatform p;
        p.size = {7, 0.7f, 18};
        p.speed = 3;
        p.travel = 10;
        course.platforms.push_back(p);
        engine::GameObject& root = world.CreateObject("Area");
        content::BuildCoursePlatforms(world, root, {course});
        deck = world.Find("Platform L0 Deck");
        track = world.FindFirst<content::PlatformTrack>();
        if (bike_yaw)
            bike = content::BuildBike(world, 0, nullptr, Vec3{0, 1.6f, -2}, *bike_yaw).control;
    }
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / kFrame); ++i) world.Frame(kFrame);
    }
};

TEST(CoursePlatforms, ThePlatformShuttlesOnItsTrack) {
    PlatformOnTheGround scene;
    ASSERT_TRUE(scene.deck && scene.track);
    float lowest = 0, highest = 0;
    for (int i = 0; i < 60 * 12; ++i) {
        scene.world.Frame(kFrame);
        const float z = scene.deck->transform().position().z;
        lowest = std::min(lowest, z);
        highest = std::max(highest, z);
        // The deck keeps up with the platform's place.
        EXPECT_NEAR(scene.track->transform().position().z, z, 0.3f);
    }
    // Out to the end of its travel and back to its start, never beyond.
    EXPECT_NEAR(lowest, -10, 0.3f);
    EXPECT_NEAR(highest, 0, 0.3f);
}

TEST(CoursePlatforms, ABikeOnTheDeckRidesWithIt) {
    // Facing along the track with the hand brake on, and across it rolling free.
    struct Case {
        float yaw;
        bool brake;
    } cases[] = {{0, true}, {90, false}};
    for (const Case& c : cases) {
        PlatformOnTheGround scene(c.yaw);
        vehicle::BikeControl& bike = *scene.bike;
        bike.activeControl = true;
        bike.brake = c.brake;
        scene.Seconds(0.8f);  // landed and settled on the deck
        const Vec3 bike_from = bike.transform().position(),
                   deck_from = scene.deck->transform().position();
        scene.Seconds(2);
        const float bike_moved = bike.transform().position().z - bike_from.z,
                    deck_moved = scene.deck->transform().position().z - deck_from.z;
        EXPECT_LT(deck_moved, -5) << c.yaw;
        EXPECT_NEAR(bike_moved, deck_moved, 0.2f * std::fabs(deck_moved)) << c.yaw;
        EXPECT_GT(bike.transform().position().y, 0.7f) << "still on the deck";
    }
}

}  // namespace
