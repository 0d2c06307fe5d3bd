// The bike on real physics: acceleration through the gears, limiter, brakes, steering, slides,
// nitro, reverse and standing still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "tests/vehicle/bike_fixture.h"

using namespace bike_test;
using engine::Vec3;

namespace {

// The limiter acts on the speed the last step left, and a rear wheel spinning faster than the
// road keeps pushing until its brake has slowed it: the bike passes the limit by a little.
constexpr float kLimiterOvershoot = 8;

void ExpectGearInRange(const vehicle::BikeControl& b) {
    ASSERT_GE(b.currentGear, 0);
    ASSERT_LT(b.currentGear, static_cast<int>(b.bikeSetting.gears.size()));
}

/// Full throttle until `speed` is reached (or `seconds` pass); returns the time taken.
float Accelerate(BikeRig& rig, float speed, float seconds = 30) {
    rig.Release();
    rig.bike->accelFwd = 1;
    float t = 0;
    while (rig.bike->speed < speed && t < seconds) {
        rig.Step();
        t += kStep;
    }
    return t;
}

TEST(BikeRiding, NoGearsIsRefusedAtSetUpAndTheBikeIsNotDriven) {
    engine::LogCapture log;
    BikeRig rig({.gears = std::vector<float>{}});
    EXPECT_EQ(log.errors(), 1);
    EXPECT_TRUE(log.Contains("no gears"));
    rig.Run(0.5f);
    const Vec3 start = rig.root->transform().position();
    Accelerate(rig, 50, 2);
    EXPECT_EQ(rig.bike->motorRPM, 0);
    EXPECT_LT((rig.root->transform().position() - start).Length(), 0.1f);
    EXPECT_EQ(log.errors(), 1);
}

TEST(BikeRiding, FullThrottleGoesThroughTheGearsAndHoldsTheLimiter) {
    BikeRig rig;
    rig.Run(0.5f);
    rig.Release();
    rig.bike->accelFwd = 1;
    float reached150 = -1, top = 0;
    int topGear = 0;
    for (int i = 0; i < 30 * 50; ++i) {
        rig.Step();
        ExpectGearInRange(*rig.bike);
        top = std::max(top, rig.bike->speed);
        topGear = std::max(topGear, rig.bike->currentGear);
        if (reached150 < 0 && rig.bike->speed >= 150)
            reached150 = i * kStep;
        ASSERT_LE(rig.bike->speed, 220 + kLimiterOvershoot) << "at " << i * kStep << " s";
    }
    EXPECT_GE(reached150, 0);
    EXPECT_LE(reached150, 15);
    EXPECT_EQ(topGear, 5);
    EXPECT_GT(top, 215);  // it gets to the limiter and stays there
    EXPECT_NEAR(rig.Roll(), 0, 0.5f);
    EXPECT_NEAR(rig.root->transform().position().x, 0, 2);  // straight on
}

TEST(BikeRiding, LimiterCutsTorqueAndBrakesAboveEachLimit) {
    BikeRig rig;
    rig.bike->bikeSetting.LimitForwardSpeed = 70;
    rig.Run(0.5f);
    Accelerate(rig, 60);
    bool cut = false;
    for (int i = 0; i < 10 * 50; ++i) {
        rig.Step();  // `speed` is what this step's drive pass saw
        ASSERT_LE(rig.bike->speed, 70 + kLimiterOvershoot);
        if (rig.bike->speed >= 70) {
            cut = true;
            EXPECT_EQ(rig.back().motor_torque, 0);
            EXPECT_EQ(rig.back().brake_torque, 2000);
        }
    }
    EXPECT_TRUE(cut);
}

TEST(BikeRiding, ReversesWithTheBrakeButtonUpToTheBackwardLimit) {
    BikeRig rig;
    rig.Run(0.5f);
    rig.Release();
    rig.bike->accelFwd = 1;  // into first gear
    rig.Run(0.1f);
    rig.bike->accelFwd = 0;
    rig.Run(3);  // past the up-shift delay, standing again
    rig.bike->accelBack = -1;
    const float z0 = rig.root->transform().position().z;
    float top = 0, sum = 0;
    bool limited = false;
    const int steps = 12 * 50, tail = 4 * 50;
    for (int i = 0; i < steps; ++i) {
        rig.Step();
        top = std::max(top, rig.bike->speed);
        if (i >= steps - tail)
            sum += rig.bike->speed;
        if (rig.bike->speed >= 60)
            limited = limited || rig.back().brake_torque == 2000;
    }
    // A back wheel spinning backwards carries more over the limit than going forwards; on
    // average the bike rides at the limit.
    EXPECT_LE(top, 60 + 2 * kLimiterOvershoot);
    EXPECT_NEAR(sum / tail, 60, 5);
    EXPECT_EQ(rig.bike->currentGear, 0);
    EXPECT_FALSE(rig.bike->NeutralGear);
    EXPECT_LT(rig.root->transform().position().z, z0 - 50);  // it went backwards
    EXPECT_GT(top, 55);
    EXPECT_TRUE(limited);
}

TEST(BikeRiding, BrakesToAStopAndTheIdleBrakeHoldsIt) {
    BikeRig rig;
    rig.Run(0.5f);
    Accelerate(rig, 120);
    ASSERT_GE(rig.bike->speed, 120);
    rig.bike->accelFwd = 0;
    rig.bike->accelBack = -1;
    float t = 0;
    while (rig.bike->speed > 0.5f && t < 10) {
        rig.Step();
        t += kStep;
        if (rig.bike->speed > 2) {
            EXPECT_EQ(rig.front().brake_torque, 8000);
        }
    }
    EXPECT_LT(t, 10);
    rig.bike->accelBack = 0;
    rig.Run(0.2f);
    const Vec3 stop = rig.root->transform().position();
    rig.Run(3);
    EXPECT_LT(engine::Distance(rig.root->transform().position(), stop), 0.05f);
    EXPECT_EQ(rig.front().brake_torque, 6000);
    EXPECT_EQ(rig.back().brake_torque, 6000);
    EXPECT_NEAR(rig.Roll(), 0, 0.5f);
}

// Speed alone must not move the springs: a slightly pitched body running fast over flat road
// once lifted the bike under throttle and sank it onto its belly under hard braking.
TEST(BikeRiding, RideHeightHoldsFromTopSpeedDownToAStop) {
    BikeRig rig;
    rig.Run(0.5f);
    Accelerate(rig, 40);
    const float cruising = rig.root->transform().position().y;
    Accelerate(rig, 210);
    ASSERT_GE(rig.bike->speed, 210);
    EXPECT_NEAR(rig.root->transform().position().y, cruising, 0.03f) << "lifted by speed";
    rig.bike->accelFwd = 0;
    rig.bike->accelBack = -1;
    float t = 0, lowest = cruising;
    while (rig.bike->speed > 0.5f && t < 20) {
        rig.Step();
        t += kStep;
        lowest = std::min(lowest, rig.root->transform().position().y);
        ASSERT_TRUE(rig.front().is_grounded() && rig.back().is_grounded()) << "at " << t << " s";
    }
    EXPECT_LT(t, 20);
    EXPECT_GT(lowest, cruising - 0.1f) << "sank under braking";
}

TEST(BikeRiding, TurnsAtFullLockWithoutTipping) {
    BikeRig rig;
    rig.Run(0.5f);
    Accelerate(rig, 25);  // full lock (30 degrees) holds up to speed 30
    rig.bike->accelFwd = 0.1f;
    rig.bike->steerAmount = 1;
    float turned = 0, last = rig.Heading();
    for (int i = 0; i < 90; ++i) {
        rig.Step();
        turned += engine::DeltaAngle(last, rig.Heading());
        last = rig.Heading();
        ASSERT_NEAR(rig.Roll(), 0, 1) << "at " << i * kStep << " s";
        ASSERT_NEAR(rig.root->transform().position().y, kRootHeight, 0.3f);
    }
    EXPECT_GT(turned, 45);  // right turn: heading grows
    EXPECT_FLOAT_EQ(rig.bike->steer, 1);
    EXPECT_NEAR(rig.front().steer_angle, 30 / std::max(1.0f, rig.bike->speed / 30), 1e-3f);
    // The body leans into the turn on the visual node only.
    EXPECT_LT(rig.bike->MotorRotation, -1);
}

TEST(BikeRiding, HandBrakeWithThrottleSlidesTheRear) {
    BikeRig rig;
    rig.Run(0.5f);
    Accelerate(rig, 70);
    rig.bike->brake = true;
    rig.bike->steerAmount = 0.5f;
    rig.Run(1.5f);
    EXPECT_GT(rig.bike->slip, 1.5f);  // the rear lets go
    EXPECT_EQ(rig.back().brake_torque, 8000);
    EXPECT_EQ(rig.back().motor_torque, 0);
    EXPECT_LT(std::fabs(rig.back().rpm()), 0.5f * std::fabs(rig.front().rpm()));  // locked
    engine::WheelHit back;
    ASSERT_TRUE(rig.back().GetGroundHit(back));
    EXPECT_GT(std::fabs(back.sideways_slip), 0.25f);
    // The back wheel's surface effect plays the skid clip.
    ASSERT_TRUE(rig.bike->Particle[1]);
    auto* skid = rig.bike->Particle[1]->GetComponent<engine::AudioSource>();
    ASSERT_NE(skid, nullptr);
    EXPECT_EQ(skid->clip, rig.bike->bikeSetting.hitGround[0].brakeSound);
    EXPECT_TRUE(skid->is_playing());
    EXPECT_GT(rig.bike->speed, 20);
    EXPECT_NEAR(rig.Roll(), 0, 1);
}

TEST(BikeRiding, NitroBoostsInSecondGearAboveFiftyAndRegenerates) {
    // The same ride twice, with and without the boost button held.
    auto run = [](bool nitro, std::vector<float>& torque) {
        BikeRig rig;
        rig.Run(0.5f);
        rig.Release();
        rig.bike->shift = nitro;
        rig.bike->accelFwd = 1;
        while (rig.bike->speed <= 50 || rig.bike->currentGear < 2) {
            rig.Step();  // below speed 50 or in gear 1 the button does nothing
            if (rig.bike->speed > 50 && rig.bike->currentGear >= 2)
                break;
            ASSERT_FALSE(rig.bike->shifting);
            ASSERT_EQ(rig.bike->NoS, 100);
        }
        const float start = rig.bike->NoS;
        for (int i = 0; i < 40; ++i) {
            const float before = rig.bike->NoS;
            rig.Step();
            torque.push_back(rig.bike->curTorque);
            if (!nitro)
                continue;
            ASSERT_TRUE(rig.bike->shifting);
            EXPECT_FLOAT_EQ(rig.bike->curTorque, rig.bike->bikeSetting.shiftPower);
            // Two wheel passes a step, each spending 25 a second.
            EXPECT_NEAR(before - rig.bike->NoS, 2 * 25 * kStep, 1e-4f);
        }
        if (!nitro)
            return;
        EXPECT_GT(rig.bike->Wheelie, 0);  // the nose lifts while boosting
        EXPECT_GT(rig.bike->bikeParticles.shiftParticle1->emission_rate, 10);

        rig.bike->shift = false;
        const float left = rig.bike->NoS;
        EXPECT_NEAR(left, start - 40 * 2 * 25 * kStep, 0.01f);
        // Regeneration waits for more than 3 s on the pause clock, which also runs twice a step.
        for (int i = 0; i < 74; ++i) rig.Step();
        EXPECT_FLOAT_EQ(rig.bike->NoS, left);
        for (int i = 0; i < 6; ++i) rig.Step();
        const float before = rig.bike->NoS;
        rig.Step();
        EXPECT_NEAR(rig.bike->NoS - before, 2 * (25 / 1.5f) * kStep, 1e-4f);
        EXPECT_FALSE(rig.bike->shifting);
    };
    std::vector<float> boosted, plain;
    run(true, boosted);
    run(false, plain);
    ASSERT_EQ(boosted.size(), plain.size());
    // The boost swaps the engine's torque base (120) for the boost base (150).
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_FLOAT_EQ(plain[i], 120);
        EXPECT_FLOAT_EQ(boosted[i], 150);
    }
}

TEST(BikeRiding, BoostAtTheWheelieCeilingLiftsTheNoseOneFrameAbove) {
    BikeRig rig;
    rig.bike->bikeSetting.maxWheelie = 2;  // reached within a few boosted steps
    Accelerate(rig, 55);
    while (rig.bike->currentGear < 2) rig.Step();
    rig.bike->shift = true;
    for (int i = 0; i < 30; ++i) rig.Step();
    ASSERT_TRUE(rig.bike->shifting);
    // Each frame starts from the ceiling and rises before it is drawn: at most 0.6, the rate at
    // speed 50, less the faster the bike goes.
    EXPECT_GT(rig.bike->Wheelie, 2.1f);
    EXPECT_LE(rig.bike->Wheelie, 2.6f);
    const float pitch = rig.bike->bikeSetting.MainBody->transform().local_euler_angles().x;
    EXPECT_NEAR(360 - pitch, rig.bike->Wheelie, 0.01f);
}

TEST(BikeRiding, StandsStillWithNoInput) {
    BikeRig rig;
    rig.Run(1);
    const Vec3 start = rig.root->transform().position();
    rig.Run(5);
    EXPECT_LT(engine::Distance(rig.root->transform().position(), start), 0.05f);
    EXPECT_EQ(rig.front().brake_torque, 6000);
    EXPECT_EQ(rig.back().brake_torque, 6000);
    // Standing lights the brake lights without any braking.
    EXPECT_NEAR(rig.bike->bikeLights.brakeLights[0]->intensity, 8, 0.01f);
}

}  // namespace
