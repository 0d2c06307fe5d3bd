// The race camera rig: its view cycle, orbit and timeout, drift tilt, reverse swing and the
// field of view by the bike's state.

#include <gtest/gtest.h>

#include "tests/cameras/camera_fixture.h"

namespace camera_test {
namespace {

using Cams = cameras::Zelnor_Camera::AllCams;

// Puts the race camera rig in charge of the camera, with a pan object that the tests drag by hand.
// The tests set the bike's fields directly, run frames and read the rig's state back, so no riding
// is needed.
class RigTest : public CameraTest {
protected:
    // The base set-up comes first because it supplies the world and the rig. The pan is linked to
    // the rig before UseRig, so the rig has its drag source when it takes over.
    void SetUp() override {
        CameraTest::SetUp();
        pan = &world.CreateObject("Pan").AddComponent<cameras::Zelnor_Pan>();
        rig->theMP = pan;
        UseRig();
    }
    /// One drag of `dx` pixels to the right, the finger then held still.
    void Drag(float dx) {
        // EndDrag is left to the caller, so the orbit stays held after this returns. Drag(40)
        // moves the finger from x 500 to 540 with y unchanged, a purely sideways drag.
        pan->BeginDrag({500, 500});
        pan->Drag({500 + dx, 500});
    }
    cameras::Zelnor_Pan* pan = nullptr;
};

TEST_F(RigTest, StartSetsTheFramingFromTheBikesConfig) {
    EXPECT_EQ(rig->defaultCam.get(), look_point);
    EXPECT_EQ(rig->driverCam.get(), driver_anchor);
    EXPECT_EQ(rig->panner.get(), pivot);
    EXPECT_EQ(cam->layer_cull_distances[13], 10);
    EXPECT_EQ(cam->layer_cull_distances[12], 0);
}

TEST_F(RigTest, ViewsCycleDefaultDriverCloseAndReparent) {
    std::vector<Cams> seen;
    std::vector<GameObject*> parents;
    for (int i = 0; i < 3; ++i) {
        // The view is read after each press, so the starting default view is not recorded, and the
        // third press is the one that comes back round to it. Default and close share the pivot as
        // parent; the driver view hangs on its own anchor.
        PressKey(engine::Key::kC);
        seen.push_back(rig->currentCamera);
        parents.push_back(cam_obj->transform().parent());
    }
    EXPECT_EQ(seen,
              (std::vector<Cams>{Cams::driverCamera, Cams::closeCamera, Cams::defaultCamera}));
    EXPECT_EQ(parents, (std::vector<GameObject*>{driver_anchor, pivot, pivot}));
    // The follow camera answered C too, but the enabled rig holds the camera.
    EXPECT_EQ(follow->Switch, 3);
}

TEST_F(RigTest, OrbitHoldsUntilFourSecondsAfterTheFingerLifts) {
    Run(1);
    Drag(40);
    Run(0.5f);
    EXPECT_FALSE(rig->stoppedPanning);
    const float yaw_dragged = pivot->transform().euler_angles().y;
    // DeltaAngle gives a signed turn, so a swing the wrong way, which could read as 350, would
    // count as −10 and fail.
    EXPECT_GT(engine::DeltaAngle(0, yaw_dragged), 5);  // held still, the last delta keeps turning

    // The four seconds count from here. The checks fall at 0.1 + 3.7 = 3.8 s, still orbiting, then
    // at 3.85 s after the bike has moved, and at 4.15 s, when the orbit must be over.
    pan->EndDrag();
    Run(0.1f);
    const float yaw_lifted = pivot->transform().euler_angles().y;
    Run(3.7f);
    EXPECT_FALSE(rig->stoppedPanning);
    // The bike moves on; the orbited angle stays while the pivot follows it.
    bike_obj->transform().SetLocalPosition({0, 0, 10});
    Run(0.05f);
    EXPECT_NEAR(engine::DeltaAngle(yaw_lifted, pivot->transform().euler_angles().y), 0, 2);
    EXPECT_NEAR(pivot->transform().position().z, 10, 1e-3f);
    Run(0.3f);
    EXPECT_TRUE(rig->stoppedPanning);
    EXPECT_EQ(pan->xVal, 0);
}

TEST_F(RigTest, ChangingViewDropsTheOrbitAtOnce) {
    Drag(40);
    Run(0.2f);
    ASSERT_FALSE(rig->stoppedPanning);
    // Neither EndDrag nor a frame comes between this call and the checks, so the call itself must
    // clear the pan.
    rig->ChangeCamera();
    EXPECT_TRUE(rig->stoppedPanning);
    EXPECT_EQ(rig->xPan, 0);
}

TEST_F(RigTest, DriverViewYawStopsAtSixtyDegreesButThePanRunsOn) {
    rig->ChangeCamera();
    Run(0.5f);
    pan->BeginDrag({500, 500});
    pan->Drag({300, 500});  // 200 px: keeps turning left while held
    Run(2);
    EXPECT_FLOAT_EQ(rig->xPan, -70);
    // The pan value and the anchor's yaw have separate limits: xPan runs on to −70 while the yaw
    // holds at −60. DeltaAngle is needed here because a yaw of −60 may read back as 300; the +60
    // side can be compared directly.
    EXPECT_NEAR(engine::DeltaAngle(0, driver_anchor->transform().local_euler_angles().y), -60,
                0.01f);
    // Going back to 500 first makes the last step 200 px to the right, the mirror of the earlier
    // 200 px to the left.
    pan->Drag({500, 500});
    pan->Drag({700, 500});
    Run(2);
    EXPECT_FLOAT_EQ(rig->xPan, 60);
    EXPECT_NEAR(driver_anchor->transform().local_euler_angles().y, 60, 0.01f);
    pan->EndDrag();
    // Five seconds cover the four-second timeout and leave about one more for the anchor to ease
    // back within a degree.
    Run(5);
    EXPECT_TRUE(rig->stoppedPanning);
    EXPECT_EQ(rig->xPan, 0);
    // With the pan dropped the anchor eases back square.
    EXPECT_NEAR(engine::DeltaAngle(0, driver_anchor->transform().local_euler_angles().y), 0, 1);
}

TEST_F(RigTest, DriftTiltNeedsFullLockAboveForty) {
    struct Case {
        float steer, speed;
        bool drifting, tilted, right;
    } cases[] = {
        {1, 50, false, true, true},       {-1, 50, false, true, false},
        {0.99f, 50, false, false, false}, {1, 40, false, false, false},
        {1, 80, true, false, false},
    };
    // The rows share one rig, so their order matters: the tilt goes right, flips to left, then
    // must clear at 0.99 steer. A speed of exactly 40 is not enough, and a bike already drifting
    // gets no tilt even at full lock and 80.
    for (const Case& c : cases) {
        bike->steer = c.steer;
        bike->speed = c.speed;
        bike->driftingNow = c.drifting;
        Frame();
        EXPECT_EQ(rig->camTilted, c.tilted) << c.steer << " at " << c.speed;
        EXPECT_EQ(rig->rightDrift, c.tilted && c.right);
        EXPECT_EQ(rig->leftDrift, c.tilted && !c.right);
        if (!c.tilted) {
            EXPECT_EQ(rig->camOffsetOnTurns, 0);
        }
    }
    // While an orbit is dragged on both axes the tilt keeps its state.
    bike->steer = 1;
    bike->speed = 50;
    bike->driftingNow = false;
    Frame();
    ASSERT_TRUE(rig->camTilted);
    pan->BeginDrag({500, 500});
    // Moving 20 px on both axes gives the pan a sideways and an up-down part. With steer then at
    // 0, the next frame would otherwise drop the tilt, as the 0.99 row shows.
    pan->Drag({520, 480});
    bike->steer = 0;
    Frame();
    EXPECT_TRUE(rig->camTilted);
    rig->SetEnabled(false);
    EXPECT_FALSE(rig->rightDrift);
}

TEST_F(RigTest, ReverseSwingsOnlyFromGearZeroAndStaysUntilThrottle) {
    bike->currentGear = 1;
    bike->accelBack = -1;
    Frame();
    EXPECT_FALSE(rig->reversing);
    bike->currentGear = 0;
    // The back input is still held from before, so the gear change alone starts the swing. Later
    // the gear stays at 0, which leaves the throttle as what ends it.
    Frame();
    EXPECT_TRUE(rig->reversing);
    bike->accelBack = 0;
    Run(0.5f);
    EXPECT_TRUE(rig->reversing);
    bike->accelFwd = 1;
    Frame();
    EXPECT_FALSE(rig->reversing);
}

TEST_F(RigTest, FovByBikeStateInTheChaseViews) {
    struct Case {
        const char* name;
        bool close;
        bool nitro, brake, grounded;
        int gear;
        float expected;
    } cases[] = {
        {"default nitro", false, true, false, true, 3, 50},
        {"default brake", false, false, true, true, 3, 45},
        {"default in gear", false, false, false, true, 2, 45},
        {"close nitro", false, true, false, true, 3, 50},
        {"close nitro", true, true, false, true, 3, 60},
        {"close gear 2", true, false, false, true, 2, 50},
        {"close gear 4", true, false, false, true, 4, 45},
    };
    for (const Case& c : cases) {
        // Views change in a fixed cycle, so the driver view has to be stepped over. From default
        // to close takes two calls, default → driver → close; from close to default takes one.
        if ((rig->currentCamera == Cams::closeCamera) != c.close) {
            rig->ChangeCamera();
            if (rig->currentCamera == Cams::driverCamera)
                rig->ChangeCamera();
            if ((rig->currentCamera == Cams::closeCamera) != c.close)
                rig->ChangeCamera();
        }
        ASSERT_EQ(rig->currentCamera == Cams::closeCamera, c.close) << c.name;
        bike->shift = bike->shifting = c.nitro;
        // The reserve is filled again for each row, so a nitro row does not depend on what an
        // earlier one used up.
        bike->NoS = 100;
        bike->brake = c.brake;
        bike->grounded = c.grounded;
        bike->currentGear = c.gear;
        // The field of view eases towards its target, so it gets six seconds to come within half a
        // degree.
        Run(6);
        EXPECT_NEAR(cam->field_of_view, c.expected, 0.5f) << c.name;
    }
    // Nitro pulls the default view back and down; in the air it drops back further.
    rig->ChangeCamera();  // close → default
    bike->shift = bike->shifting = true;
    Run(6);
    EXPECT_NEAR(rig->camDistance, rig->initCamDistance * 1.2f, 0.05f);
    EXPECT_NEAR(rig->camHeight, rig->initcamHeight * 0.2f, 0.05f);
}

}  // namespace
}  // namespace camera_test
