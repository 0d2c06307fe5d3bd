// The on-screen controls on the real riding scene: a scripted thumb on the throttle rides the
// chosen bike away through the follow camera, and the camera and speedometer follow it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cameras/bike_camera.h"
#include "cameras/zelnor_pan.h"
#include "content/riding_scene.h"
#include "engine/animation/humanoid_rig.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/camera.h"
#include "engine/light.h"
#include "engine/log.h"
#include "engine/mesh_renderer.h"
#include "engine/physics_world.h"
#include "engine/scripted_input.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "races/car_selection.h"
#include "tests/engine/ui/ui_fixture.h"
#include "vehicle/bike_control.h"

namespace {

using engine::Vec3;

class RideWithControls : public wheelie_test::UiTest {
protected:
    /// Builds the riding scene on real Bullet with `timeline` as the player's input.
    void Build(const std::string& timeline) {
        world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
        std::string error;
        auto parsed = engine::InputTimeline::Parse(timeline, error);
        ASSERT_TRUE(parsed) << error;
        world.Provide(std::make_unique<engine::ScriptedInput>(world, std::move(*parsed)));
        engine::World::BuildBatch batch(world);  // as a scene load builds
        content::BuildRidingScene(world);
        camera = world.FindFirst<cameras::BikeCamera>();
        ASSERT_TRUE(camera);
    }
    void Run(float seconds) {
        for (int n = static_cast<int>(seconds * 60 + 0.5f); n > 0; --n) Frame();
    }
    vehicle::BikeControl& Bike() {
        auto* selection = world.FindFirst<races::Car_Selection>();
        return *selection->currentBike;
    }
    engine::Camera& Cam() { return *camera->game_object().GetComponent<engine::Camera>(); }
    /// Degrees between the camera's view direction and the direction to `point`.
    float AngleTo(Vec3 point) {
        const engine::Transform& t = camera->transform();
        const Vec3 to = (point - t.position()).Normalized();
        return std::acos(std::clamp(engine::Dot(t.forward(), to), -1.0f, 1.0f)) * 57.2958f;
    }

    cameras::BikeCamera* camera = nullptr;
};

TEST_F(RideWithControls, ScriptedThrottleRidesTheChosenBike) {
    Build("0.5 control:throttle 1\n");
    Run(6);
    const vehicle::BikeControl& bike = Bike();
    EXPECT_EQ(bike.controlMode, vehicle::ControlMode::touch);
    EXPECT_EQ(bike.accelFwd, 1);
    EXPECT_GT(bike.speed, 5);
    ASSERT_TRUE(camera->BikeUI.speedText);
    EXPECT_EQ(camera->BikeUI.speedText->text, std::to_string(static_cast<int>(bike.groundSpeed)));
    // The chase view keeps the bike about its distance ahead of the camera.
    const float gap = engine::Distance(camera->transform().position(), bike.transform().position());
    EXPECT_LT(gap, 8);
}

// Turned into the buildings at speed: the camera stays put and keeps the thrown rider's body in
// the middle of the picture, at 60°, all the while the rider lies there.
TEST_F(RideWithControls, CrashViewFollowsTheThrownRider) {
    Build("0.2 control:throttle 1\n9.5 control:right 1\n10.1 control:right 0\n");
    vehicle::BikeControl& bike = Bike();
    for (int n = 0; n < 60 * 15 && !bike.crash; ++n) Frame();
    ASSERT_TRUE(bike.crash);
    auto* rig = bike.bikeSetting.bikerMan->GetComponent<engine::HumanoidRig>();
    ASSERT_TRUE(rig);
    engine::GameObject& hips = *rig->bone(engine::HumanBone::kHips);
    Frame();
    const Vec3 stand = camera->transform().position();
    float worst = 0;
    int frames = 0;
    for (; frames < 60 * 3 && bike.crash; ++frames) {
        Frame();
        worst = std::max(worst, AngleTo(hips.transform().position()));
        EXPECT_EQ(Cam().field_of_view, 60);
        EXPECT_LT(engine::Distance(camera->transform().position(), stand), 0.01f);
    }
    EXPECT_GT(frames, 60);
    EXPECT_FALSE(bike.bikeSetting.bikerMan->transform().parent());  // thrown off the seat
    EXPECT_LT(worst, 3) << "degrees off the rider's body";
}

// A finger drags across the empty road while the bike rides on: the orbit swings the camera
// round the bike, and the bike stays in the middle of the picture, close, until the orbit
// times out and the chase takes over again.
TEST_F(RideWithControls, OrbitDragStaysOnTheRidingBike) {
    Build("0.2 control:throttle 1\n");
    Run(3);
    const vehicle::BikeControl& bike = Bike();
    float worst_angle = 0, worst_gap = 0, swing = 0;
    auto watch = [&](float seconds) {
        for (int n = static_cast<int>(seconds * 60 + 0.5f); n > 0; --n) {
            Frame();
            const Vec3 at = bike.transform().position();
            worst_angle = std::max(worst_angle, AngleTo(at));
            worst_gap = std::max(worst_gap, engine::Distance(camera->transform().position(), at));
            const float yaw = engine::DeltaAngle(bike.transform().euler_angles().y,
                                                 camera->transform().euler_angles().y);
            swing = std::max(swing, std::fabs(yaw));
        }
    };
    // The UI reads pointers before the timeline plays in this world: the finger goes in directly.
    Down(3, {900, 420});
    for (float x = 960; x <= 1300; x += 85) {
        watch(0.1f);
        Move(3, {x, 420});
    }
    watch(0.1f);
    Up(3, {1300, 420});
    watch(6);
    EXPECT_TRUE(camera->stoppedPanning);
    EXPECT_GT(swing, 30) << "the drag swung the camera round";
    EXPECT_GT(bike.speed, 60);
    EXPECT_LT(worst_gap, 8);
    EXPECT_LT(worst_angle, 25) << "degrees off the bike";
}

// Riding in the chase view and in the far view, the rev dial never covers any part of the bike
// or its rider.
TEST_F(RideWithControls, RevDialLeavesTheBikeInView) {
    Build("0.2 control:throttle 1\n");
    ASSERT_TRUE(camera->BikeUI.barShiftGUI);
    const engine::ui::Rect dial = camera->BikeUI.barShiftGUI->game_object()
                                      .GetComponent<engine::ui::RectTransform>()
                                      ->ScreenBounds();
    Run(1);
    for (int view : {0, 3}) {
        SCOPED_TRACE("view " + std::to_string(view));
        camera->Switch = view;
        for (int n = 0; n < 60 * 2; ++n) {
            Frame();
            float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
            for (const auto* r :
                 Bike().game_object().GetComponentsInChildren<engine::MeshRenderer>()) {
                const engine::Bounds b = r->world_bounds();
                for (int corner = 0; corner < 8; ++corner) {
                    const Vec3 p{corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                                 corner & 4 ? b.max.z : b.min.z};
                    const Vec3 s = Cam().WorldToScreenPoint(p);
                    left = std::min(left, s.x), right = std::max(right, s.x);
                    top = std::min(top, s.y), bottom = std::max(bottom, s.y);
                }
            }
            const bool overlap = left < dial.x + dial.w && right > dial.x &&
                                 top < dial.y + dial.h && bottom > dial.y;
            ASSERT_FALSE(overlap) << "bike on screen " << left << "…" << right << " × " << top
                                  << "…" << bottom;
        }
    }
}

// Standing still the brake light is at full glow, and it lights the lamp's surroundings only:
// its reach ends above the road under it.
TEST_F(RideWithControls, StandingBrakeLightKeepsToTheLamp) {
    Build("");
    Run(2);
    const vehicle::BikeControl& bike = Bike();
    ASSERT_FALSE(bike.bikeLights.brakeLights.empty());
    for (const auto& light : bike.bikeLights.brakeLights) {
        ASSERT_TRUE(light);
        EXPECT_GT(light->intensity, 7);  // the drive's full glow at a standstill
        const Vec3 lamp = light->transform().position();
        engine::RaycastHit hit;
        ASSERT_TRUE(world.Get<engine::PhysicsWorld>()->Raycast(
            lamp, Vec3::Down(), 5, hit,
            engine::kAllLayers & ~engine::MaskOf(bike.game_object().layer)));
        EXPECT_LT(light->range, hit.distance) << "the light reaches the road";
        // At its brightest, a hand's breadth from the lamp, it adds no more than a full red.
        const float at = 1 - 0.1f / light->range;
        EXPECT_LE(light->color.r * light->intensity * at * at, 1.6f);
    }
}

}  // namespace

// Nitro held from speed on the real ride: the bar under NITRO starts full, drains while the boost
// runs, reads empty once the reserve is spent, and refills after the thumb lets go, each in a
// look of its own.
TEST_F(RideWithControls, NitroBarShowsTheReserve) {
    Build("0.2 control:throttle 1\n4.0 control:nitro 1\n8.0 control:nitro 0\n");
    const vehicle::BikeControl& bike = Bike();
    ASSERT_TRUE(camera->BikeUI.nitroBar);
    const engine::ui::Image& bar = *camera->BikeUI.nitroBar;
    ASSERT_TRUE(bar.transform().parent() && bar.transform().parent()->transform().parent());
    EXPECT_EQ(bar.transform().parent()->transform().parent()->name, "Nitro");
    Run(3.9f);
    EXPECT_FLOAT_EQ(bar.fill_amount, 1);
    const engine::Color full = bar.color;
    Run(1);
    ASSERT_TRUE(bike.shifting) << "the boost runs from speed";
    const float boosting_fill = bar.fill_amount;
    const engine::Color boosting = bar.color;
    EXPECT_LT(boosting_fill, 0.95f);
    EXPECT_GT(boosting_fill, 0.05f);
    // The reserve runs out with the button still held.
    for (int n = 0; n < 60 * 5 && bike.shifting; ++n) Frame();
    Run(0.2f);
    EXPECT_FALSE(bike.shifting);
    EXPECT_LT(bar.fill_amount, 0.02f);
    const engine::Color empty = bar.color;
    // Let go, and a moment after the reserve starts filling again.
    const float spent = bar.fill_amount;
    for (int n = 0; n < 60 * 8 && bar.fill_amount <= spent; ++n) Frame();
    Run(0.5f);
    const float recharging_fill = bar.fill_amount;
    const engine::Color recharging = bar.color;
    EXPECT_GT(recharging_fill, 0.05f);
    EXPECT_LT(recharging_fill, 1);
    Frame();
    EXPECT_GT(bar.fill_amount, recharging_fill);
    const engine::Color looks[] = {full, boosting, empty, recharging};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_FALSE(looks[i] == looks[j]) << "looks " << i << " and " << j << " alike";
}
