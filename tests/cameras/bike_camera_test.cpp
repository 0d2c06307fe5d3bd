// The bike follow camera: its control operations, rider poses, views, fov rules, crash framing,
// line of sight and the speed widgets.

#include <gtest/gtest.h>

#include <cmath>

#include "cameras/photography_camera_script.h"
#include "content/procedural_clips.h"
#include "engine/animation/animator.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/cameras/camera_fixture.h"
#include "vehicle/bike_animation.h"

namespace camera_test {
namespace {

using cameras::BikeCamera;

// Sets bike state by hand, steps the fixture's world and reads back what the follow camera did to
// its transform, field of view, clip plane and widgets. The bike has no wheels, so the speed,
// throttle and grounded values a test writes stay in force while frames run. Where the camera
// eases towards a goal, a test runs for seconds at 60 frames each before checking, usually with a
// tolerance. The line of sight test stands apart: it builds its own world with Bullet physics and
// calls the camera's query directly.
TEST_F(CameraTest, ControlOperationsWriteTheBikesTouchFields) {
    // Must exist before the calls below, since it counts the "Entered" line that each of the five
    // operations logs.
    engine::LogCapture log;
    follow->BikeAccelForward(1);
    follow->BikeAccelBack(-1);
    follow->BikeSteer(-0.5f);
    follow->BikeHandBrake(true);
    follow->BikeShift(true);
    EXPECT_EQ(bike->accelFwd, 1);
    EXPECT_EQ(bike->accelBack, -1);
    EXPECT_EQ(bike->steerAmount, -0.5f);
    EXPECT_TRUE(bike->brake);
    EXPECT_TRUE(bike->shift);
    EXPECT_EQ(log.CountContaining("Entered"), 5);
    // Only the touch fields: the drive pass turns them into accel and steer.
    EXPECT_EQ(bike->accel, 0);
    EXPECT_EQ(bike->steer, 0);

    // Brake and shift are held states: passing false releases them.
    follow->BikeHandBrake(false);
    follow->BikeShift(false);
    EXPECT_FALSE(bike->brake);
    EXPECT_FALSE(bike->shift);
}

TEST_F(CameraTest, RiderPosesReachTheAnimationBelowTheBike) {
    follow->SetTriggerForRage();  // no rider yet: nothing happens, nothing breaks
    GameObject& rider = Child(*bike_obj, "Rider", {});
    auto& animator = rider.AddComponent<engine::Animator>(content::clips::RiderController());
    // The animation sits on a child of the bike, and the camera is never handed it: the calls
    // below have to find it from the bike. The test connects bike, rider and animator itself.
    auto& anim = Child(*bike_obj, "Animation", {}).AddComponent<vehicle::BikeAnimation>();
    anim.myBike = bike_obj;
    anim.player = &rider;
    anim.animator = &animator;

    follow->SetTriggerForRage();
    EXPECT_TRUE(animator.GetBool("speedup"));
    follow->ResetTriggerPoint();
    EXPECT_FALSE(animator.GetBool("speedup"));
    // Braking raises two parameters, while the release is checked on "Brake" alone.
    follow->SetTriggerForBrake();
    EXPECT_TRUE(animator.GetBool("Brakebool"));
    EXPECT_TRUE(animator.GetBool("Brake"));
    follow->RemoveTriggerforBrake();
    EXPECT_FALSE(animator.GetBool("Brake"));
}

TEST_F(CameraTest, ViewButtonCyclesFourViewsAndWaitsWhilePaused) {
    std::vector<int> seen;
    // Three anchors plus the default view make four, so the index runs 1, 2, 3 and wraps to 0; the
    // fifth press shows that the cycle goes on.
    for (int i = 0; i < 5; ++i) {
        follow->CameraSwitch();
        seen.push_back(follow->Switch);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1}));

    // The C key takes the same step as the button, from 1 to 2.
    PressKey(engine::Key::kC);
    EXPECT_EQ(follow->Switch, 2);

    // A new object starts active, so assigning it as PauseUI is enough to block switching.
    // Deactivating it unblocks switching while the pointer stays set.
    GameObject& pause = world.CreateObject("Pause");
    follow->PauseUI = &pause;
    follow->CameraSwitch();
    EXPECT_EQ(follow->Switch, 2);
    pause.SetActive(false);
    follow->CameraSwitch();
    EXPECT_EQ(follow->Switch, 3);

    // A bike with one anchor has the default and driver views only.
    bike->bikeSetting.cameraSwitchView = {driver_anchor};
    follow->ChangerBikeTarget(*bike);
    // With one anchor, two presses go from 0 to 1 and back to 0.
    follow->Switch = 0;
    follow->CameraSwitch();
    follow->CameraSwitch();
    EXPECT_EQ(follow->Switch, 0);
}

TEST_F(CameraTest, DriverViewLeavesAFreezeOrSlowMotionAlone) {
    follow->Switch = 1;
    // Covers a full freeze at 0 and several slow motions. The comparison is exact, so even a small
    // drift of the scale towards 1 would fail.
    for (float scale : {0.0f, 0.02f, 0.1f, 0.5f}) {
        world.time().time_scale = scale;
        Run(0.2f);
        EXPECT_EQ(world.time().time_scale, scale);
    }
    world.time().time_scale = 1;
    Run(1);
    // It is the driver view that ran: the camera sits on the driver anchor, near clip 0.4.
    EXPECT_NEAR(
        engine::Distance(cam_obj->transform().position(), driver_anchor->transform().position()), 0,
        1e-4f);
    EXPECT_FLOAT_EQ(cam->near_clip, 0.4f);
}

TEST_F(CameraTest, DriverAndFrontViewsSitOnTheirAnchors) {
    // The two masks differ, so the checks can tell the driver view's mask from the one the front
    // view puts back.
    follow->helemtMask = engine::MaskOf(0);
    follow->EverythingMask = engine::kAllLayers;
    follow->Switch = 1;
    // Two seconds let the field of view come within a degree of 90.
    Run(2);
    EXPECT_EQ(cam->culling_mask, engine::MaskOf(0));
    EXPECT_NEAR(cam->field_of_view, 90, 1);
    follow->Switch = 2;
    Run(2);
    EXPECT_EQ(cam->culling_mask, engine::kAllLayers);
    EXPECT_NEAR(
        engine::Distance(cam_obj->transform().position(), front_anchor->transform().position()), 0,
        1e-4f);
}

TEST_F(CameraTest, PhotoModeLeavesTheCameraWhereItIs) {
    auto& photo = cam_obj->AddComponent<cameras::Photography_CameraScript>();
    follow->thePCS = &photo;
    Frame();
    const Vec3 before = cam_obj->transform().position();
    // Moving the bike far away gives a following camera a reason to move, so an unchanged position
    // means something.
    bike_obj->transform().SetLocalPosition({30, 0, 30});
    follow->CameraSwitch();  // C or the button in photo mode: still no move
    Run(0.5f);
    EXPECT_EQ(cam_obj->transform().position(), before);
    // Disabling the component is enough to resume following; `thePCS` still points to it.
    photo.SetEnabled(false);
    Run(0.5f);
    EXPECT_NE(cam_obj->transform().position(), before);
}

// Default view, grounded bike: the field of view aimed at by throttle, brake and nitro.
TEST_F(CameraTest, DefaultViewFovFollowsThrottleBrakeAndNitro) {
    // The first three rows agree with 70 plus a twelfth of the speed, capped at 95: 200 gives 70 +
    // 16.67 = 86.67, while 600 would give 120 and is held at 95. With nitro, `NoS` matters as
    // well: at the same speed, 100 gives 115 and 20 gives 99.
    struct Case {
        const char* name;
        float accel;
        bool brake, nitro;
        float speed, NoS, expected;
    } cases[] = {
        {"standing", 0, false, false, 0, 100, 70},
        {"fast", 1, false, false, 200, 100, 86.67f},
        {"top of range", 1, false, false, 600, 100, 95},
        {"braking", -1, false, false, 50, 100, 65},
        {"hand brake", 1, true, false, 50, 100, 65},
        {"nitro", 1, false, true, 120, 100, 115},
        {"nitro low", 1, false, true, 120, 20, 99},
    };
    for (const Case& c : cases) {
        bike->accel = c.accel;
        bike->brake = c.brake;
        // Nitro needs both flags here, and a case without it has to clear both, because the bike
        // is shared by the cases.
        bike->shift = bike->shifting = c.nitro;
        bike->speed = c.speed;
        bike->NoS = c.NoS;
        bike->grounded = true;
        // The camera is not reset between cases, so each starts from the previous field of view
        // and gets 180 frames to settle.
        Run(3);
        EXPECT_NEAR(cam->field_of_view, c.expected, 0.5f) << c.name;
    }
    // Between −0.1 and −0.05 without brake nothing changes the fov.
    const float held = cam->field_of_view;
    bike->shift = bike->shifting = false;
    bike->accel = -0.07f;
    Run(1);
    EXPECT_FLOAT_EQ(cam->field_of_view, held);
}

TEST_F(CameraTest, AirborneFovWaitsHalfASecondOfFlight) {
    bike->accel = 1;
    bike->speed = 0;
    Run(3);
    // Stops here if the starting value is off, since the later checks measure the change from 70.
    ASSERT_NEAR(cam->field_of_view, 70, 0.5f);
    bike->speed = 300;  // aims at 120 in the air, 95 on the ground
    bike->grounded = false;
    // 24 frames, still short of the half second, so neither the ground nor the air goal may pull
    // on the view yet.
    Run(0.4f);
    EXPECT_NEAR(cam->field_of_view, 70, 0.5f);
    Run(3);
    EXPECT_NEAR(cam->field_of_view, 120, 1);
}

TEST_F(CameraTest, CrashLooksAtTheRiderAndWidens) {
    GameObject& rider = Child(*bike_obj, "Rider", {2, 0, 0});
    follow->BikerMan = &rider;
    // Lets the chase settle, so the position saved next is the one the crash has to hold.
    Run(1);
    const Vec3 before = cam_obj->transform().position();
    bike->crash = true;
    // The rider is a child of the bike and moves with it to (2, 0, 20). The camera must stay put
    // and turn towards that new place.
    bike_obj->transform().SetLocalPosition({0, 0, 20});
    Run(0.5f);
    EXPECT_EQ(cam_obj->transform().position(), before);
    EXPECT_FLOAT_EQ(cam->field_of_view, 60);
    const Vec3 to_rider = (rider.transform().position() - before).Normalized();
    // A dot product above 0.999 means within about 2.6 degrees of the rider.
    EXPECT_GT(engine::Dot(cam_obj->transform().forward(), to_rider), 0.999f);
}

TEST_F(CameraTest, DefaultViewChasesFromBehindAndAbove) {
    // A yaw of 90 degrees turns the bike's forward from +z to +x, so behind it is -x.
    bike_obj->transform().SetEulerAngles({0, 90, 0});
    Run(3);
    const Vec3 offset = cam_obj->transform().position() - bike_obj->transform().position();
    EXPECT_LT(offset.x, -3);  // behind a bike facing +x
    EXPECT_GT(offset.y, 1);
    // The distance of 5 back and 1 up is about 5.1, and the tolerance accepts roughly 4.1 to 6.1.
    EXPECT_NEAR(offset.Length(), std::hypot(5.0f, 1.0f), 1.0f);
}

TEST(BikeCameraSight, LineOfSightStopsAtAWall) {
    engine::World world;
    world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
    GameObject& wall = world.CreateObject("Wall");
    wall.layer = 4;
    wall.transform().SetLocalPosition({0, 1, -3});
    // The wall is 0.2 thick and centred at z = -3, so its near face is at -2.9 and a ray from z =
    // 0 stops after 2.9 of its 5.
    wall.AddComponent<engine::BoxCollider>().size = {10, 10, 0.2f};
    auto& camera = world.CreateObject("Camera").AddComponent<BikeCamera>();
    world.Frame(0.02f);
    camera.lineOfSightMask = engine::MaskOf(4);
    EXPECT_NEAR(camera.AdjustLineOfSight({0, 1, 0}, {0, 0, -1}, 5), 2.9f, 0.01f);
    // Nothing stands in the opposite direction, so the full distance comes back.
    EXPECT_FLOAT_EQ(camera.AdjustLineOfSight({0, 1, 0}, {0, 0, 1}, 5), 5);
    // The same ray as the first, but the mask now leaves out layer 4, so the wall no longer
    // counts.
    camera.lineOfSightMask = engine::MaskOf(5);
    EXPECT_FLOAT_EQ(camera.AdjustLineOfSight({0, 1, 0}, {0, 0, -1}, 5), 5);
}

TEST_F(CameraTest, SpeedWidgetsFollowTheBikeAndTheUnit) {
    auto& speed = world.CreateObject("Speed").AddComponent<engine::ui::Text>();
    auto& unit = world.CreateObject("Unit").AddComponent<engine::ui::Text>();
    auto& gear = world.CreateObject("Gear").AddComponent<engine::ui::Text>();
    auto& needle = world.CreateObject("Needle").AddComponent<engine::ui::Image>();
    // The null slots are widgets this test does not supply; the camera has to update the others
    // regardless.
    follow->BikeUI = {&needle, nullptr, &speed, &unit, &gear, nullptr};
    bike->speed = 161.2f;
    bike->groundSpeed = 161.2f;  // what the speedometer reads
    bike->currentGear = 3;
    bike->motorRPM = 2000;
    Frame();
    EXPECT_EQ(speed.text, "161");
    EXPECT_EQ(unit.text, "Km/h");
    EXPECT_EQ(gear.text, "3");
    // At 2000 rpm the needle is turned by 75 degrees; NeedleAngle gives the same size with a minus
    // sign.
    EXPECT_NEAR(needle.transform().local_rotation().EulerAngles().z, 75, 0.01f);
    follow->useMPH = true;
    Frame();
    // 161.2 km/h is about 100.2 mph, shown without its fraction.
    EXPECT_EQ(speed.text, "100");
    EXPECT_EQ(unit.text, "m/h");
}

}  // namespace
}  // namespace camera_test
