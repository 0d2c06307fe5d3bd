#include "engine/physics/wheel_collider.h"

#include <algorithm>

#include "tests/engine/bullet/physics_fixture.h"

namespace physics_test {
namespace {

// A rig with the game's bike values: 300 kg body (bike and rider) with its centre of mass
// 0.6 m below the root, roll frozen, two wheels 1.4 m apart, rear driven.
struct Bike {
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    WheelCollider* front = nullptr;
    WheelCollider* rear = nullptr;
    float speed() const { return Dot(body->velocity(), root->transform().forward()); }
};

constexpr float kMass = 300, kRadius = 0.3f, kTravel = 0.2f, kSpring = 35000;
// Mount 0.3 m below the root; each wheel carries half the weight.
constexpr float kRestCompression = 0.5f * kTravel + kMass * 9.81f / 2 / kSpring;
constexpr float kRestHeight = 0.3f + kRadius + kTravel - kRestCompression;

class WheelColliderTest : public PhysicsTest {
protected:
    Bike MakeBike(Vec3 position, Quat rotation = Quat::Identity()) {
        Bike bike;
        GameObject& root = world.CreateObject("bike");
        root.transform().SetPositionAndRotation(position, rotation);
        World::BuildBatch batch(world);
        auto& chassis = root.AddComponent<BoxCollider>();
        chassis.size = {0.4f, 0.5f, 1.6f};
        auto& rb = root.AddComponent<Rigidbody>();
        rb.mass = kMass;
        rb.angular_drag = 10;
        rb.constraints = kFreezeRotationZ;
        rb.SetCenterOfMass({0, -0.6f, 0});
        auto wheel = [&](const char* name, float z) {
            GameObject& o = world.CreateObject(name, &root);
            o.transform().SetLocalPosition({0, -0.3f, z});
            auto& w = o.AddComponent<WheelCollider>();
            w.radius = kRadius;
            w.mass = 1000;
            w.suspension_distance = kTravel;
            w.force_app_point_distance = 0.125f;
            w.suspension_spring = {kSpring, 4000, 0.5f};
            w.forward_friction = {0.4f, 1, 0.8f, 0.5f, 1};
            w.sideways_friction = {0.2f, 1, 0.5f, 0.75f, 1};
            return &w;
        };
        bike.front = wheel("front", 0.7f);
        bike.rear = wheel("rear", -0.7f);
        bike.root = &root;
        bike.body = &rb;
        return bike;
    }
    /// Idle brake on both wheels, as a parked bike has.
    static void Park(Bike& b) { b.front->brake_torque = b.rear->brake_torque = 6000; }
    static void Drive(Bike& b, float torque) {
        b.front->brake_torque = b.rear->brake_torque = 0;
        b.rear->motor_torque = torque;
    }
};

TEST_F(WheelColliderTest, RestsOnItsSuspensionWithoutBouncing) {
    Ground();
    Bike bike = MakeBike({0, kRestHeight + 0.08f, 0});
    Park(bike);
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 50; ++i) {
        Step();
        float y = bike.root->transform().position().y;
        if (i >= 30)
            low = std::min(low, y), high = std::max(high, y);
    }
    EXPECT_NEAR(bike.root->transform().position().y, kRestHeight, 0.02f);
    EXPECT_LT(high - low, 0.004f);
    EXPECT_LT(bike.body->velocity().Length(), 0.02f);
    EXPECT_TRUE(bike.front->is_grounded());
    WheelHit hit;
    ASSERT_TRUE(bike.rear->GetGroundHit(hit));
    EXPECT_NEAR(hit.force, kMass * 9.81f / 2, 60);
    EXPECT_EQ(&hit.collider->game_object(), world.Find("ground"));
    EXPECT_NEAR(bike.rear->compression(), kRestCompression, 0.01f);
}

TEST_F(WheelColliderTest, ParkedOnASlopeItDoesNotCreep) {
    GameObject& slope = Ground();
    slope.transform().SetRotation(Quat::Euler(-6, 0, 0));  // rises towards +Z
    Bike bike = MakeBike({0, kRestHeight, 0}, Quat::Euler(-6, 0, 0));
    Park(bike);
    Step(50);
    Vec3 settled = bike.root->transform().position();
    Step(100);
    EXPECT_LT(Distance(bike.root->transform().position(), settled), 0.005f);
}

TEST_F(WheelColliderTest, MotorTorqueAcceleratesWithTheRearWheelRolling) {
    Ground(400);
    Bike bike = MakeBike({0, kRestHeight, 0});
    Step(20);
    Drive(bike, 600);
    Step(150);
    float v = bike.speed();
    EXPECT_GT(v, 2);
    float rolling_rpm = v / (2 * kPi * kRadius) * 60;
    EXPECT_NEAR(bike.rear->rpm(), rolling_rpm, 0.03f * rolling_rpm);
    EXPECT_NEAR(bike.front->rpm(), rolling_rpm, 0.03f * rolling_rpm);
    EXPECT_LT(std::fabs(bike.root->transform().position().x), 0.01f);
}

TEST_F(WheelColliderTest, BrakeTorqueStopsItAndHoldsIt) {
    Ground(400);
    Bike bike = MakeBike({0, kRestHeight, 0});
    Drive(bike, 600);
    Step(200);
    ASSERT_GT(bike.speed(), 3);
    bike.rear->motor_torque = 0;
    bike.front->brake_torque = bike.rear->brake_torque = 8000;
    Step(150);
    EXPECT_LT(std::fabs(bike.speed()), 0.05f);
    EXPECT_NEAR(bike.rear->rpm(), 0, 0.01f);
    Vec3 stopped = bike.root->transform().position();
    Step(50);
    EXPECT_LT(Distance(bike.root->transform().position(), stopped), 0.002f);
}

// Locked wheels slide on their curves' asymptote, half the load each here: about 0.5 g, also
// with the hair of side slip a barely turned front wheel gives. That slip once took a third of
// the sliding grip away, and the bike braked like on ice.
TEST_F(WheelColliderTest, LockedWheelsSlideOnTheirWholeAsymptote) {
    Ground(400);
    Bike bike = MakeBike({0, kRestHeight, -150});
    Park(bike);
    Step(50);
    bike.front->brake_torque = bike.rear->brake_torque = 8000;
    bike.front->steer_angle = 0.5f;
    bike.body->SetVelocity({0, 0, 20});
    Step(1);
    int steps = 0;
    while (bike.speed() > 0.1f && steps < 500) {
        Step(1);
        ++steps;
    }
    const float deceleration = 20 / (steps * world.time().fixed_delta);
    EXPECT_GT(deceleration, 0.45f * 9.81f);
    EXPECT_LT(deceleration, 0.65f * 9.81f);  // a little more while the heavy wheels lock
}

TEST_F(WheelColliderTest, SteeringTheFrontWheelTurnsIt) {
    Ground(400);
    Bike bike = MakeBike({0, kRestHeight, 0});
    Drive(bike, 600);
    Step(100);
    bike.rear->motor_torque = 0;  // coasting: all the grip goes into the turn
    bike.front->steer_angle = 15;
    Step(100);
    Vec3 heading = bike.root->transform().forward();
    EXPECT_GT(heading.x, 0.35f);  // turned right by more than 20°
    EXPECT_GT(bike.root->transform().position().x, 0.5f);
    WheelHit hit;
    ASSERT_TRUE(bike.front->GetGroundHit(hit));
    EXPECT_LT(std::fabs(hit.sideways_slip), 0.05f);  // gripping, not sliding
}

TEST_F(WheelColliderTest, DividingTheRearStiffnessMakesItSlide) {
    // The hand brake: rear brake on, grip divided by the slip factor (forward stiffness / slip,
    // sideways / (slip · 0.5)) while the rider turns in.
    auto ride = [&](bool hand_brake) {
        Bike bike = MakeBike({0, kRestHeight, 0});
        Drive(bike, 600);
        Step(200);
        bike.rear->motor_torque = 0;
        bike.front->steer_angle = 20;
        if (hand_brake) {
            const float slip = 3;
            bike.rear->brake_torque = 8000;
            bike.rear->forward_friction.stiffness = 1 / slip;
            bike.rear->sideways_friction.stiffness = 1 / (slip * 0.5f);
        }
        float most = 0;
        for (int i = 0; i < 40; ++i) {
            Step();
            WheelHit hit;
            if (bike.rear->GetGroundHit(hit))
                most = std::max(most, std::fabs(hit.sideways_slip));
        }
        world.DestroyImmediate(*bike.root);
        return most;
    };
    Ground(400);
    float gripping = ride(false), sliding = ride(true);
    EXPECT_LT(gripping, 0.05f);
    EXPECT_GT(sliding, 0.2f);
}

}  // namespace
}  // namespace physics_test
