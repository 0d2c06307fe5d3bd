#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace engine;

namespace {
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(MathEuler, ReadsBackInZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{-39, 0, 0}, {321, 0, 0}},   {{0, -90, 0}, {0, 270, 0}},  {{0, 0, -10}, {0, 0, 350}},
        {{30, 45, 60}, {30, 45, 60}}, {{10, 370, 0}, {10, 10, 0}}, {{-20, 200, 5}, {340, 200, 5}},
    };
    for (auto& c : cases) ExpectNear(Quat::Euler(c.in).EulerAngles(), c.out, 2e-2f);
}

TEST(MathEuler, AppliesZThenXThenY) {
    // Roll 90 then yaw 90: the right axis first turns up, then stays up.
    Quat q = Quat::Euler(0, 90, 90);
    ExpectNear(q * Vec3::Right(), Vec3::Up());
    // Yaw of 90 turns forward to the right in this left-handed frame.
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());
    // Pitch of 90 turns forward to down.
    ExpectNear(Quat::Euler(90, 0, 0) * Vec3::Forward(), Vec3::Down());
}

TEST(MathEuler, SameBitsAsTheThreeAxisTurns) {
    // Rides are compared bit for bit between builds: the short form must round exactly like
    // the product of the three turns.
    const Vec3 cases[] = {{0, 0, 0},      {-0.0f, 0, 0},   {-30, 0, 0},      {0, -200, 0},
                          {0, 0, -1e-3f}, {12, 34, 56},    {-91, 181, -271}, {720, -45.5f, 0.25f},
                          {1e-30f, 0, 0}, {0, 3e4f, -7e3f}};
    for (Vec3 e : cases) {
        Quat turns = Quat::AngleAxis(e.y, Vec3::Up()) * Quat::AngleAxis(e.x, Vec3::Right()) *
                     Quat::AngleAxis(e.z, Vec3::Forward());
        Quat q = Quat::Euler(e);
        EXPECT_EQ(std::memcmp(&q, &turns, sizeof q), 0) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(MathEuler, OneAngleReadsAsTheFullReadout) {
    // Straight up and down are the gimbal-locked readouts, where the roll folds into the yaw.
    const Vec3 cases[] = {{0, 0, 0},    {12, 34, 56},  {-30, 200, -10}, {90, 40, 30},
                          {-90, 10, 5}, {89.9f, 0, 1}, {0, 359.99f, 0}, {180, 0, 180}};
    for (Vec3 e : cases) {
        const Quat q = Quat::Euler(e);
        const Vec3 all = q.EulerAngles();
        const float y = q.EulerY(), z = q.EulerZ();
        EXPECT_EQ(std::memcmp(&y, &all.y, sizeof y), 0) << e.x << " " << e.y << " " << e.z;
        EXPECT_EQ(std::memcmp(&z, &all.z, sizeof z), 0) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(MathScalar, AngleAndStepHelpers) {
    EXPECT_FLOAT_EQ(Lerp(0, 10, 2), 10);
    EXPECT_FLOAT_EQ(Lerp(0, 10, -1), 0);
    EXPECT_NEAR(LerpAngle(350, 10, 0.5f), 360, 1e-4);  // shortest arc through 0
    EXPECT_NEAR(DeltaAngle(350, 10), 20, 1e-4);
    EXPECT_NEAR(DeltaAngle(10, 350), -20, 1e-4);
    EXPECT_FLOAT_EQ(MoveTowards(0, 1, 5), 1);  // never overshoots
    EXPECT_FLOAT_EQ(MoveTowards(0, -1, 0.25f), -0.25f);
    EXPECT_NEAR(MoveTowardsAngle(350, 10, 5), 355, 1e-4);
    EXPECT_FLOAT_EQ(Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(InverseLerp(2, 2, 5), 0);
}

TEST(MathScalar, SmoothDampAngleArrivesWithoutOvershoot) {
    float angle = 350, velocity = 0;
    float max_seen = 0;
    for (int i = 0; i < 200; ++i) {
        angle = SmoothDampAngle(angle, 20, velocity, 0.3f, 0.02f);
        max_seen = std::max(max_seen, angle);
    }
    EXPECT_NEAR(Repeat(angle, 360), 20, 0.05f);
    EXPECT_LE(max_seen, 380.001f);  // went forward through 360, not back
}

TEST(MathQuat, SlerpLookRotationAndInverse) {
    Quat a = Quat::Identity(), b = Quat::Euler(0, 90, 0);
    EXPECT_NEAR(Slerp(a, b, 0.5f).EulerAngles().y, 45, 1e-2);
    EXPECT_NEAR(Slerp(a, b, 3).EulerAngles().y, 90, 1e-2);  // t clamped
    ExpectNear(Quat::LookRotation({1, 0, 0}) * Vec3::Forward(), {1, 0, 0});
    ExpectNear(Quat::LookRotation({0, 0, -1}) * Vec3::Up(), {0, 1, 0});
    Quat q = Quat::Euler(12, 34, 56);
    ExpectNear((q.Inverse() * q) * Vec3{1, 2, 3}, {1, 2, 3});
    EXPECT_NEAR(Angle(a, b), 90, 1e-2);
}

TEST(MathMatrix, InverseUndoesTRS) {
    Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {2, 2, 2});
    ExpectNear(m.Inverse().MultiplyPoint(m.MultiplyPoint({4, 5, 6})), {4, 5, 6});
}
