// The rider on a real bike in Bullet: seated and steering through the animator and IK, the
// trigger operations, and the crash probe against walls ahead, with the fall and the recovery.
#include "vehicle/bike_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/subsystem.h"
#include "tests/vehicle/rider_fixture.h"

namespace {

using engine::HumanBone;
using engine::IKGoal;
using engine::Vec3;
using rider_test::RiderRig;

constexpr float kWallDistance = 20;
constexpr float kLaunch = 128;  // 40 m/s

/// Pins the crash threshold to the bike's speed of this frame plus `margin`, once the drive pass
/// has measured it and before the rider animation compares against it.
class ThresholdPin : public engine::Subsystem {
public:
    ThresholdPin(RiderRig& rig, float margin) : rig_(rig), margin_(margin) {}
    void PhysicsStep(float) override { rig_.anim->MinCrashSpeed = rig_.bike->speed + margin_; }

private:
    RiderRig& rig_;
    float margin_;
};

/// Sets keys at the start of the next frame, as a device would.
class KeyFeed : public engine::Subsystem {
public:
    explicit KeyFeed(engine::World& world) : world_(world) {}
    void Set(engine::Key key, bool down) { pending_.push_back({key, down}); }
    void BeginFrame() override {
        for (auto [key, down] : pending_) world_.input().SetKey(key, down);
        pending_.clear();
    }

private:
    engine::World& world_;
    std::vector<std::pair<engine::Key, bool>> pending_;
};

void ExpectSeated(const RiderRig& rig) {
    EXPECT_EQ(rig.rider->transform().parent(), rig.main_body);
    EXPECT_TRUE(rig.rider_body->is_kinematic);
    EXPECT_FALSE(rig.rider_collider->enabled());
    EXPECT_TRUE(rig.animator->enabled());
    EXPECT_FALSE(rig.bike->crash);
    EXPECT_EQ(rig.anim->timer, 0);
}

TEST(BikeAnimationCrash, FrontalHitThrowsTheRiderOffAndRestTimeLaterPutsEverythingBack) {
    RiderRig rig;
    rig.Wall(kWallDistance);
    rig.Step();
    ExpectSeated(rig);
    rig.Launch(kLaunch);

    int frames = 0;
    while (!rig.bike->crash && frames < 100) {
        rig.Step();
        ++frames;
    }
    ASSERT_TRUE(rig.bike->crash);
    // The probe fires ahead of the wall, before the bike touches it.
    EXPECT_GT(rig.bike->speed, rig.anim->MinCrashSpeed);
    EXPECT_LT(rig.root->transform().position().z + 0.8f, 0.9f + kWallDistance);
    EXPECT_EQ(rig.rider->transform().parent(), nullptr);
    EXPECT_FALSE(rig.rider_body->is_kinematic);
    EXPECT_TRUE(rig.rider_collider->enabled());
    EXPECT_FALSE(rig.animator->enabled());
    EXPECT_FLOAT_EQ(rig.anim->timer, rig.anim->RestTime);
    EXPECT_TRUE(rig.crash_sound->is_playing());
    const float thrown_from = rig.rider->transform().position().z;

    // The rider flies on at the bike's speed; the last frame the probe still saw the wall fast
    // enough restarts the rest.
    int since_last_hit = 0;
    while (rig.bike->crash && since_last_hit < 400) {
        rig.Step();
        since_last_hit = rig.anim->timer == rig.anim->RestTime ? 0 : since_last_hit + 1;
        if (since_last_hit == 10) {
            EXPECT_GT(rig.rider->transform().position().z, thrown_from + 1);
            EXPECT_EQ(rig.rider->transform().parent(), nullptr);
        }
    }
    EXPECT_FALSE(rig.bike->crash);
    EXPECT_NEAR(since_last_hit * rider_test::kStep, rig.anim->RestTime, 0.021f);
    ExpectSeated(rig);
    const engine::Transform& seat = rig.rider->transform();
    EXPECT_NEAR(Distance(seat.local_position(), rig.anim->myPosition), 0, 1e-5f);
    EXPECT_NEAR(Dot(seat.local_rotation(), rig.anim->myRotation), 1, 1e-5f);
    EXPECT_GT(Dot(rig.root->transform().up(), Vec3::Up()), 0.999f) << "the bike is set upright";
}

struct ProbeCase {
    const char* name;
    const char* wall_tag;        // null: no tag
    bool wall_under_route;       // the wall's root is tagged as the route network
    bool probe_behind_the_bike;  // no wall; the probe looks through the bike's own body
    float pinned_margin;         // NaN: the default threshold against the launch speed
    bool crashes;
};

class CrashProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(CrashProbeTest, OnlyAFasterThanThresholdHitOnAPlainObstacleThrowsTheRider) {
    const ProbeCase& c = GetParam();
    RiderRig rig;
    if (!std::isnan(c.pinned_margin))
        rig.world.Provide(std::make_unique<ThresholdPin>(rig, c.pinned_margin));
    if (c.probe_behind_the_bike) {
        rig.event_point->transform().SetLocalPosition({0, 0, -0.9f});
    } else {
        engine::GameObject* parent = nullptr;
        if (c.wall_under_route) {
            parent = &rig.world.CreateObject("Route");
            parent->tag = std::string(vehicle::BikeAnimation::kRouteTag);
        }
        engine::BoxCollider& wall = rig.Wall(kWallDistance, parent);
        if (c.wall_tag)
            wall.game_object().tag = c.wall_tag;
    }
    rig.Step();
    if (c.probe_behind_the_bike) {
        engine::RaycastHit hit;
        const engine::Transform& probe = rig.event_point->transform();
        ASSERT_TRUE(rig.physics->Raycast(probe.position(), probe.forward(), 2, hit));
        ASSERT_EQ(hit.collider.get(), rig.hull) << "the probe must really see the bike";
    }
    rig.Launch(kLaunch);

    bool crashed = false;
    for (int i = 0; i < 75 && !crashed; ++i) {
        rig.Step();
        crashed = rig.bike->crash;
    }
    EXPECT_EQ(crashed, c.crashes);
    if (c.crashes)
        return;
    EXPECT_EQ(rig.rider->transform().parent(), rig.main_body);
    EXPECT_TRUE(rig.animator->enabled());
    if (!c.probe_behind_the_bike) {
        EXPECT_LT(rig.bike->speed, 50) << "the bike did run into the wall";
    }
}

constexpr float kDefault = NAN;

INSTANTIATE_TEST_SUITE_P(
    Cases, CrashProbeTest,
    ::testing::Values(ProbeCase{"PlainWallAboveThreshold", nullptr, false, false, kDefault, true},
                      ProbeCase{"ExactlyAtThreshold", nullptr, false, false, 0, false},
                      ProbeCase{"JustAboveThreshold", nullptr, false, false, -0.01f, true},
                      ProbeCase{"TaggedFirst", "first", false, false, kDefault, false},
                      ProbeCase{"TaggedSecond", "second", false, false, kDefault, false},
                      ProbeCase{"RouteNetwork", nullptr, true, false, kDefault, false},
                      ProbeCase{"OwnBike", nullptr, false, true, kDefault, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BikeAnimationRiding, RiderLeansAndSteersWithTheBikeWithHandsAndFeetOnItsControls) {
    RiderRig rig;
    rig.anim->ikActive = true;
    rig.Step();
    rig.Launch(64);
    rig.bike->activeControl = true;
    rig.bike->currentGear = 3;
    rig.bike->accelFwd = 0.6f;
    rig.bike->steerAmount = 0.6f;
    rig.Run(0.2f);

    ASSERT_GT(rig.bike->speed, 50);
    ASSERT_NEAR(rig.bike->steer, 0.6f, 1e-4f);
    ASSERT_TRUE(rig.bike->grounded);
    EXPECT_FLOAT_EQ(rig.animator->GetFloat("right"), rig.bike->steer);
    EXPECT_FLOAT_EQ(rig.animator->GetFloat("speed"), rig.bike->speed);
    EXPECT_TRUE(rig.animator->GetBool("grounded"));
    // Seated on the leaning body: its world pose is the body's times the rest pose.
    EXPECT_GT(std::fabs(rig.bike->MotorRotation), 1);
    const engine::Quat expected = rig.main_body->transform().rotation() * rig.anim->myRotation;
    EXPECT_NEAR(std::fabs(Dot(rig.rider->transform().rotation(), expected)), 1, 1e-4f);
    // The handlebar is turned, and the hands are on its grips, the feet on the pegs.
    EXPECT_LT(std::fabs(Dot(rig.handlebar->transform().local_rotation(), rig.bike->SteerRotation)),
              0.9999f);
    EXPECT_LT(Distance(rig.Bone(HumanBone::kLeftHand), rig.left_grip->transform().position()),
              0.02f);
    EXPECT_LT(Distance(rig.Bone(HumanBone::kRightHand), rig.right_grip->transform().position()),
              0.02f);
    EXPECT_LT(Distance(rig.Bone(HumanBone::kLeftFoot), rig.left_peg->transform().position()),
              0.02f);
    EXPECT_LT(Distance(rig.Bone(HumanBone::kRightFoot), rig.right_peg->transform().position()),
              0.02f);

    rig.anim->ikActive = false;
    rig.Step();
    EXPECT_EQ(rig.animator->ik().goal(IKGoal::kRightHand).position_weight, 0);
    EXPECT_EQ(rig.animator->ik().goal(IKGoal::kRightHand).rotation_weight, 0);
}

TEST(BikeAnimationRiding, TriggerOperationsLeanForwardAndBrake) {
    RiderRig rig;
    rig.Run(0.1f);
    ASSERT_TRUE(rig.anim->CallOperation("SetTriggerPointer"));
    rig.Run(0.5f);
    EXPECT_TRUE(rig.animator->GetBool("speedup"));
    EXPECT_TRUE(rig.animator->IsInState("LeanForward"));
    ASSERT_TRUE(rig.anim->CallOperation("ReSetTriggerPointer"));
    rig.Run(0.5f);
    EXPECT_TRUE(rig.animator->IsInState("Ride"));

    ASSERT_TRUE(rig.anim->CallOperation("SetTriggerPointerForBrake"));
    rig.Run(0.2f);
    EXPECT_TRUE(rig.animator->IsInState("Brake"));
    EXPECT_TRUE(rig.animator->GetBool("Brakebool"));
    ASSERT_TRUE(rig.anim->CallOperation("ResetTriggerPointerForBrake"));
    EXPECT_FALSE(rig.animator->GetBool("Brake"));
    EXPECT_TRUE(rig.animator->GetBool("Brakebool"));
    rig.Run(1.5f);  // the flag holds no pose: the brace plays out and the rider sits back
    EXPECT_TRUE(rig.animator->IsInState("Ride"));
    EXPECT_TRUE(rig.animator->GetBool("Brakebool"));
}

TEST(BikeAnimationRiding, KeyboardLeansOnThrottleAndBracesOnBrake) {
    RiderRig rig;
    KeyFeed& in = rig.world.Provide(std::make_unique<KeyFeed>(rig.world));
    rig.Step();
    in.Set(engine::Key::kW, true);
    rig.Step();
    EXPECT_TRUE(rig.animator->GetBool("speedup"));
    in.Set(engine::Key::kW, false);
    rig.Step();
    EXPECT_FALSE(rig.animator->GetBool("speedup"));
    in.Set(engine::Key::kS, true);
    rig.Run(0.2f);
    EXPECT_TRUE(rig.animator->IsInState("Brake"));
    EXPECT_TRUE(rig.animator->GetBool("Brakebool"));
    in.Set(engine::Key::kS, false);
    rig.Step();
    EXPECT_FALSE(rig.animator->GetBool("Brake"));
    EXPECT_TRUE(rig.animator->GetBool("Brakebool"));
}

}  // namespace
