// The controller's frame pass, upright reset, sound rules and input modes.
#include <gtest/gtest.h>

#include <cmath>

#include "hud/in_air_controls.h"
#include "tests/vehicle/bike_fixture.h"

using namespace engine;
using namespace bike_test;
using vehicle::BikeControl;

namespace {

// A bike with a body but no physics world and no wheel nodes: only the frame pass runs.
struct BareBike {
    BareBike() {
        World::BuildBatch batch(world);
        root = &world.CreateObject("Bike");
        root->AddComponent<Rigidbody>();
        bike = &root->AddComponent<BikeControl>();
        body = &world.CreateObject("MainBody", root);
        bike->bikeSetting.MainBody = *body;
    }
    void Lay(float roll) { root->transform().SetRotation(Quat::Euler(0, 40, roll)); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(0.02f);
    }
    World world;
    GameObject* root = nullptr;
    GameObject* body = nullptr;
    BikeControl* bike = nullptr;
};

TEST(BikeFrame, WheelieStaysFiniteWhenSpeedIsResetDuringABoost) {
    BareBike b;
    b.bike->shifting = true;
    b.bike->speed = 0;  // what a race reset writes
    b.bike->Wheelie = 10;
    for (int i = 0; i < 200; ++i) {
        b.Frames(1);
        ASSERT_TRUE(std::isfinite(b.bike->Wheelie));
        // The ceiling holds at the start of each frame; the frame's rise (0.6 here) may pass it.
        ASSERT_LE(b.bike->Wheelie, b.bike->bikeSetting.maxWheelie + 0.6f + 1e-4f);
        const Quat q = b.body->transform().local_rotation();
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
    }
    // At speed 100 a boost lifts 30 · 0.02 / 2 = 0.3 a frame.
    b.bike->Wheelie = 10;
    b.bike->speed = 100;
    b.Frames(1);
    EXPECT_NEAR(b.bike->Wheelie, 10.3f, 1e-4f);
    EXPECT_NEAR(b.body->transform().local_euler_angles().x, 360 - b.bike->Wheelie, 1e-2f);
}

TEST(BikeFrame, CrashStraightensTheBodyAndDropsTheWheelie) {
    BareBike b;
    b.bike->Wheelie = 20;
    b.bike->crash = true;
    b.body->transform().SetLocalRotation(Quat::Euler(10, 0, 20));
    b.Frames(1);
    EXPECT_EQ(b.bike->Wheelie, 0);
    EXPECT_EQ(b.body->transform().local_rotation(), Quat::Identity());
}

TEST(BikeFrame, UprightResetAfterTwoSecondsOnTheSideAddingUpShortFalls) {
    BareBike b;
    auto& air = b.root->AddComponent<hud::In_Air_Controls>();
    air.startAirTimer = air.turnedAirTimerOnce = true;  // armed by the flight that tipped it over
    b.bike->crash = true;  // lying bikes are crashed; the frame pass leaves the body alone
    b.root->transform().SetPosition(Vec3(5, 1, 7));
    b.Lay(90);
    b.Frames(60);  // 1.2 s
    b.Lay(0);
    b.Frames(50);  // upright for a second: the count is kept
    EXPECT_NEAR(b.bike->resetTime, 1.2f, 1e-3f);
    b.Lay(270);
    b.Frames(40);  // 2.0 s in total: not yet
    EXPECT_EQ(b.root->transform().position(), Vec3(5, 1, 7));
    EXPECT_TRUE(air.startAirTimer);
    b.Frames(1);  // past 2 s
    EXPECT_EQ(b.bike->resetTime, 0);
    EXPECT_FALSE(air.startAirTimer);
    EXPECT_FALSE(air.turnedAirTimerOnce);
    EXPECT_NEAR(b.root->transform().position().y, 4, 1e-4f);
    const Vec3 e = b.root->transform().euler_angles();
    EXPECT_NEAR(e.y, 40, 1e-2f);
    EXPECT_NEAR(std::fmod(e.z + 1, 360.0f), 1, 1e-2f);
    EXPECT_NEAR(std::fmod(e.x + 1, 360.0f), 1, 1e-2f);
}

TEST(BikeFrame, NoResetWhenMovingKinematicOrSwitchedOff) {
    struct Case {
        float speed;
        bool kinematic, autoReset;
        float roll;
    };
    const Case cases[] = {{6, false, true, 90},
                          {0, true, true, 90},
                          {0, false, false, 90},
                          {0, false, true, 55},
                          {0, false, true, 305}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.kinematic << " " << c.roll);
        BareBike b;
        b.bike->crash = true;
        b.bike->speed = c.speed;
        b.root->GetComponent<Rigidbody>()->is_kinematic = c.kinematic;
        b.bike->bikeSetting.autoReset = c.autoReset;
        b.Lay(c.roll);
        b.Frames(150);
        EXPECT_EQ(b.root->transform().position(), Vec3::Zero());
    }
}

TEST(BikeSound, EngineMixScalesBySoundVolumeWithoutCompounding) {
    for (float volume : {1.0f, 0.5f}) {
        SCOPED_TRACE(volume);
        BikeRig rig;
        BikeControl::soundVolume = volume;
        rig.Run(4);  // parked in gear 0: the idle mix
        ASSERT_EQ(rig.bike->currentGear, 0);
        EXPECT_NEAR(rig.bike->bikeSounds.IdleEngine->volume, 0.5f * volume, 1e-3f);
        EXPECT_NEAR(rig.bike->bikeSounds.LowEngine->volume, 0.5f * volume, 1e-3f);
        EXPECT_NEAR(rig.bike->bikeSounds.HighEngine->volume, 0, 1e-3f);
    }
}

TEST(BikeSound, RidingMixAndGearSound) {
    BikeRig rig;
    BikeControl::soundVolume = 0.5f;
    rig.Run(0.5f);
    rig.Release();
    rig.bike->accelFwd = 1;
    rig.Step();
    ASSERT_EQ(rig.bike->currentGear, 1);
    EXPECT_TRUE(rig.bike->bikeSounds.switchGear->is_playing());
    EXPECT_FLOAT_EQ(rig.bike->bikeSounds.switchGear->volume, 0.5f * 0.3f);
    rig.Run(6);
    const float pitch = rig.bike->Pitch;
    EXPECT_NEAR(pitch, rig.bike->speed / 220 + 0.52f, 0.02f);
    EXPECT_FLOAT_EQ(rig.bike->bikeSounds.HighEngine->pitch, pitch);
    EXPECT_NEAR(rig.bike->bikeSounds.IdleEngine->volume, rig.bike->engine_mix().idle * 0.5f, 1e-5f);
    EXPECT_LE(rig.bike->bikeSounds.HighEngine->volume, 0.5f);
}

TEST(BikeSound, AIBikesMakeNoSound) {
    BikeRig rig({.ai = true});
    rig.bike->isAIControlled = true;
    rig.Run(0.5f);
    rig.bike->accel = 1;
    rig.bike->shift = true;
    for (int i = 0; i < 8 * 50; ++i) {
        rig.Step();
        const auto& s = rig.bike->bikeSounds;
        ASSERT_FALSE(s.switchGear->is_playing());
        ASSERT_FALSE(s.nitro->is_playing());
        ASSERT_FALSE(s.lowCrash->is_playing());
        // The engine layers keep the template's volume: the controller never touches them.
        ASSERT_EQ(s.IdleEngine->volume, 1);
        ASSERT_EQ(s.HighEngine->volume, 1);
        for (auto& p : rig.bike->Particle) {
            if (p) {
                ASSERT_FALSE(p->GetComponent<AudioSource>()->is_playing());
            }
        }
    }
    EXPECT_GE(rig.bike->currentGear, 3);  // it rode, shifted and boosted all the same
    EXPECT_LT(rig.bike->NoS, 100);
}

TEST(BikeInput, SimpleModeReadsTheKeyboardAxes) {
    BikeRig rig;
    rig.Run(0.2f);
    rig.bike->activeControl = true;
    rig.bike->controlMode = vehicle::ControlMode::simple;
    rig.world.input().SetAxisOverride("Vertical", 1);
    rig.world.input().SetAxisOverride("Horizontal", 1);
    rig.world.input().SetKey(Key::kSpace, true);
    rig.world.input().SetKey(Key::kLeftShift, true);
    rig.Step();
    EXPECT_FLOAT_EQ(rig.bike->accel, 1);
    EXPECT_NEAR(rig.bike->steer, 0.1f, 1e-6f);  // steering moves 0.1 a step
    EXPECT_TRUE(rig.bike->brake);
    EXPECT_TRUE(rig.bike->shift);
    rig.Step();
    EXPECT_NEAR(rig.bike->steer, 0.2f, 1e-6f);
    // The touch fields are ignored in this mode, and a crash zeroes the steering.
    rig.bike->accelFwd = -1;
    rig.bike->crash = true;
    rig.Step();
    EXPECT_EQ(rig.bike->steer, 0);
    EXPECT_EQ(rig.bike->accel, 0);
    EXPECT_FALSE(rig.bike->brake);
}

TEST(BikeInput, ParkedBikeDropsInputAndTouchReadsTheButtons) {
    BikeRig rig;
    rig.bike->accel = 1;
    rig.bike->steer = 1;
    rig.bike->shift = rig.bike->brake = true;
    rig.Step();
    EXPECT_EQ(rig.bike->accel, 0);
    EXPECT_EQ(rig.bike->steer, 0);
    EXPECT_FALSE(rig.bike->shift || rig.bike->brake);

    rig.Release();
    rig.bike->accelBack = -1;
    rig.bike->steerAmount = -1;
    rig.Step();
    // Standing in gear 0, the brake button becomes throttle for the reverse ratio.
    EXPECT_EQ(rig.bike->accel, 1);
    EXPECT_TRUE(rig.bike->Backward);
    EXPECT_NEAR(rig.bike->steer, -0.07f, 1e-6f);
    rig.bike->accelFwd = 0.5f;  // the throttle wins over the brake button
    rig.Step();
    EXPECT_EQ(rig.bike->accel, 0.5f);
}

}  // namespace
