// Drive arithmetic: torque table cells, engine RPM, steering by speed, wheelie, lights and brakes.
#include "vehicle/drive_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vehicle/efficiency_table.h"
#include "vehicle/engine_sound_mix.h"

using namespace vehicle;

TEST(EfficiencyTable, CellsFollowRpmAndStayInTable) {
    struct Case {
        float rpm;
        int cell;
        float factor;
    };
    const Case cases[] = {{0, 0, 0.6f},      {249.9f, 0, 0.6f}, {250, 1, 0.65f},
                          {1750, 7, 1.0f},   {2249, 8, 1.0f},   {2250, 9, 0.95f},
                          {4000, 16, 0.36f}, {5250, 21, 0.05f}, {5499, 21, 0.05f},
                          {9000, 21, 0.05f}, {-50, 0, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm);
        const int cell = EfficiencyCell(c.rpm, 250);
        EXPECT_EQ(cell, c.cell);
        EXPECT_FLOAT_EQ(kDefaultEfficiencyTable[cell], c.factor);
    }
    EXPECT_EQ(EfficiencyCell(1000, 0), 0);  // a zero-width table never indexes past its start
    EXPECT_EQ(EfficiencyCell(NAN, 250), 0);
}

TEST(MotorRpm, EasesTowardsWheelTimesRatioAndDropsBackAboveCeiling) {
    // 95 % of the last RPM plus 5 % of |wheel RPM × ratio|; past 5500 it falls to 5200.
    struct Case {
        float motor, wheel, ratio, expected;
    };
    const Case cases[] = {
        {1000, 200, 9, 1040},          // 950 + 90
        {0, 100, -10, 50},             // reverse: the engine still turns forwards
        {2000, 0, 9, 1900},            // wheels stopped: it winds down
        {5500, 5500 / 9.0f, 9, 5500},  // on the ceiling: it stays
        {5490, 1000, 9, 5200},         // 5215.5 + 450 = 5665.5: past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.motor << " " << c.wheel << " × " << c.ratio);
        EXPECT_NEAR(NextMotorRPM(c.motor, c.wheel, c.ratio), c.expected, 1e-2f);
    }
    float rpm = 0;
    for (int i = 0; i < 400; ++i) {
        rpm = NextMotorRPM(rpm, 2000, 9);
        ASSERT_LE(rpm, 5500);
    }
}

TEST(SteerAngle, FullLockToSpeed30ThenFallsWithSpeedDownToOneDegree) {
    struct Case {
        float speed, angle;
    };
    const Case cases[] = {{0, 30}, {30, 30}, {60, 15}, {90, 10}, {900, 1}, {5000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_FLOAT_EQ(SteerAngle(1, 30, c.speed, 30), c.angle);
        EXPECT_FLOAT_EQ(SteerAngle(-1, 30, c.speed, 30), -c.angle);
    }
    EXPECT_FLOAT_EQ(SteerAngle(1, 0, 10, 30), 0);  // the back wheel never steers
    EXPECT_TRUE(std::isfinite(SteerAngle(1, 30, 10, 0)));
}

TEST(Wheelie, ClampsFirstThenMovesForTheFrame) {
    // dt 0.02, speedWheelie 30, maxWheelie 40: a boost at speed 50 or less rises 0.6 a step,
    // at speed 100 0.3; falling back drops 2 · 30 · 0.02 · 1.3 = 1.56.
    struct Case {
        float wheelie;
        bool shifting;
        float speed, expected;
    };
    const Case cases[] = {
        {10, true, 100, 10.3f},    {10, true, 50, 10.6f},    {10, false, 100, 8.44f},
        {0.5f, false, 100, 0},     {0, false, 100, 0},       {40, true, 100, 40.3f},
        {40.3f, true, 100, 40.3f}, {45, false, 100, 38.44f}, {-5, true, 100, 0.3f},
        {-5, false, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.wheelie << (c.shifting ? " boost @ " : " @ ") << c.speed);
        EXPECT_NEAR(NextWheelie(c.wheelie, c.shifting, c.speed, 0.02f, 30, 40), c.expected, 1e-4f);
    }
}

TEST(Wheelie, StaysFiniteAtStandstillAndSettlesOneStepAboveTheCeiling) {
    // A reset writes speed 0 while the boost flag is still up: it rises at the speed-50 rate.
    for (float speed : {0.0f, -3.0f, 1e-6f, 10.0f}) {
        SCOPED_TRACE(speed);
        EXPECT_NEAR(NextWheelie(5, true, speed, 0.02f, 30, 40), 5.6f, 1e-4f);
        float w = 5;
        for (int i = 0; i < 500; ++i) {
            w = NextWheelie(w, true, speed, 0.02f, 30, 40);
            ASSERT_TRUE(std::isfinite(w));
            ASSERT_GE(w, 0);
            ASSERT_LE(w, 40.6f + 1e-4f);
        }
        EXPECT_NEAR(w, 40.6f, 1e-4f);
    }
}

TEST(BrakeLights, LightWhenBrakingOrStandingElseFade) {
    // A tenth of the way from 4 towards 8 (braking or under speed 1) or towards 0.
    struct Case {
        float accel, speed, expected;
    };
    const Case cases[] = {{-1, 80, 4.4f}, {0, 0.5f, 4.4f}, {1, 0.5f, 4.4f},
                          {0, 20, 3.6f},  {1, 20, 3.6f},   {0, 1, 3.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.accel << " @ " << c.speed);
        EXPECT_NEAR(NextBrakeLight(4, c.accel, c.speed), c.expected, 1e-5f);
    }
}

TEST(Brakes, IdleBrakeOnlyWithoutThrottleAndLimiterBands) {
    EXPECT_FLOAT_EQ(IdleBrakeTorque(0, 0), 6000);
    EXPECT_FLOAT_EQ(IdleBrakeTorque(0, -3), 6000);  // rolling back slowly is held too
    EXPECT_FLOAT_EQ(IdleBrakeTorque(0, 100), kEngineBrakeTorque);
    EXPECT_FLOAT_EQ(IdleBrakeTorque(0.01f, 0), 0);
    EXPECT_FLOAT_EQ(IdleBrakeTorque(1, 100), 0);
    struct Case {
        float speed;
        int gear;
        bool below;
    };
    const Case cases[] = {{219, 3, true}, {220, 3, false}, {59, 0, true},
                          {60, 0, false}, {100, 1, true},  {100, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " gear " << c.gear);
        EXPECT_EQ(BelowSpeedLimit(c.speed, c.gear, 220, 60), c.below);
    }
}

TEST(EngineSoundMix, SettlesOnUnscaledTargets) {
    EngineSoundMix mix;
    for (int i = 0; i < 200; ++i) mix.StepIdle();
    EXPECT_NEAR(mix.idle, 0.5f, 1e-4f);
    EXPECT_NEAR(mix.low, 0.5f, 1e-4f);
    EXPECT_NEAR(mix.high, 0.0f, 1e-4f);
    for (int i = 0; i < 200; ++i) mix.StepRiding(1.2f, true);
    EXPECT_NEAR(mix.idle, 0.6f, 1e-4f);
    EXPECT_NEAR(mix.low, 0.0f, 1e-4f);
    EXPECT_NEAR(mix.high, 1.0f, 1e-4f);
}
