// The five game bikes, built as the riding scene builds them, on a wide flat road of real Bullet
// physics: how hard they brake, how tight they turn at full lock and what the nitro adds. The
// city's one straight street has a ramp across it, which is why these rides are not binary rides.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "content/bike_builder.h"
#include "content/city_builder.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/collider.h"
#include "engine/headless/silent_audio.h"
#include "engine/physics_world.h"
#include "engine/rigidbody.h"
#include "engine/wheel_collider.h"
#include "engine/world.h"
#include "tests/vehicle/test_bike.h"
#include "vehicle/bike_control.h"

namespace {

using engine::Vec3;

constexpr float kStep = 0.02f;
constexpr float kFrame = 1.0f / 60;  // the game's frames: the lean and turn visuals run per frame

/// One bike on its own road.
class BikeOnARoad {
public:
    explicit BikeOnARoad(int index) {
        using namespace engine;
        world.time().fixed_delta = kStep;
        world.Provide<PhysicsWorld>(CreateBulletPhysics(world));
        world.Provide(CreateSilentAudio(world));
        World::BuildBatch batch(world);
        // Triangles in 100 m tiles, 2 km square: room to turn at any speed.
        GameObject& road = world.CreateObject("Road");
        road.tag = "street";
        road.layer = content::kCityLayer;
        bike_test::AddTiledGround(road, 100, 20, 20, -1000, -1000);
        // The riding scene's spawn height above the road.
        bike = content::BuildBike(world, index, nullptr, Vec3(0, 1.1f, 0)).control;
        bike->activeControl = true;
        bike->controlMode = vehicle::ControlMode::touch;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    /// Full throttle until `speed` (bike units), and in a boost gear when `boostGear`.
    void RideUpTo(float speed, bool boostGear = false) {
        Frames(30);
        bike->accelFwd = 1;
        for (int i = 0;
             i < 60 * 30 && (bike->speed < speed || (boostGear && bike->currentGear < 2)); ++i)
            Frames(1);
    }
    Vec3 Position() const { return bike->transform().position(); }
    /// Course of the velocity over the ground, degrees.
    float Course() const {
        const Vec3 v = bike->myRigidbody->velocity();
        return std::atan2(v.x, v.z) * 57.29578f;
    }

    engine::World world;
    vehicle::BikeControl* bike = nullptr;
};

class RealBike : public ::testing::TestWithParam<int> {
protected:
    BikeOnARoad ride{GetParam()};
    vehicle::BikeControl* bike = ride.bike;
    void Frames(int n) { ride.Frames(n); }
    void RideUpTo(float speed, bool boostGear = false) {
        ride.RideUpTo(speed, boostGear);
        ASSERT_GE(bike->speed, speed);
    }
    Vec3 Position() const { return ride.Position(); }
    float Course() const { return ride.Course(); }
};

// A motorbike on asphalt stops from 100 in about 40 to 50 m; the brake button must do that, on
// every bike, without tipping or leaving its line.
TEST_P(RealBike, StopsFromAHundredWithinSixtyMetres) {
    RideUpTo(100);
    const float from = bike->speed;
    const Vec3 start = Position();
    bike->accelFwd = 0;
    bike->accelBack = -1;
    int frames = 0;
    while (bike->speed > 0.5f && frames < 60 * 15) {
        Frames(1);
        ++frames;
        ASSERT_FALSE(bike->crash);
    }
    ASSERT_LT(frames, 60 * 15) << "never stopped";
    Vec3 d = Position() - start;
    d.y = 0;
    // Distances go with the square of the speed under a steady deceleration.
    const float fromHundred = d.Length() * (100 / from) * (100 / from);
    EXPECT_LE(fromHundred, 60) << d.Length() << " m from " << from;
    EXPECT_LT(std::fabs(Position().x - start.x), 1.5f);
}

// A right-angle corner at a crossing of 16 m streets, taken at 50 from the middle of one street
// to the middle of the other, needs a radius of at most about 22 m.
TEST_P(RealBike, FullLockAtFiftyTurnsTightEnoughForACityCorner) {
    RideUpTo(44);  // the throttle through the turn carries it on to about 50
    bike->steerAmount = 1;
    // Hold about 50: the throttle asks for the wheel speed of 50 and no more.
    const float wheelRpm = 50 / 3.2f / bike->wheels[1].collider->radius * 60 / 6.2832f;
    float course = 0, last = Course(), speedSum = 0;
    int n = 0;
    Frames(30);  // into the turn
    last = Course();
    for (int i = 0; i < 60 * 3; ++i) {
        bike->accelFwd = std::fmin(1.0f, wheelRpm / 5500 * (bike->speed < 50 ? 1.05f : 0.97f));
        Frames(1);
        course += engine::DeltaAngle(last, Course());
        last = Course();
        speedSum += bike->speed;
        ++n;
        ASSERT_FALSE(bike->crash);
    }
    const float speed = speedSum / n;
    ASSERT_GT(course, 0) << "turned the wrong way";
    const float radius = (speed / 3.2f) / (course / 3 * 3.14159f / 180);
    EXPECT_GT(speed, 45);
    EXPECT_LT(speed, 65);
    // The tyres hold the turn at their grip, so the radius goes with the square of the speed.
    const float atFifty = radius * (50 / speed) * (50 / speed);
    EXPECT_LE(atFifty, 22) << radius << " m at " << speed;
}

// Nitro from 60: three seconds of the button against the same ride without it.
TEST_P(RealBike, NitroFromSixtyGainsClearlyOverThreeSeconds) {
    BikeOnARoad plain(GetParam());
    RideUpTo(60, true);
    plain.RideUpTo(60, true);
    ASSERT_NEAR(plain.bike->speed, bike->speed, 0.01f);  // the same ride so far
    const float start = bike->speed;
    bike->shift = true;
    Frames(60 * 3);
    plain.Frames(60 * 3);
    EXPECT_LT(bike->NoS, 1);  // spent
    EXPECT_GT(plain.bike->speed, start);
    EXPECT_GE(bike->speed - plain.bike->speed, 15)
        << "from " << start << ": " << bike->speed << " with, " << plain.bike->speed << " without";
}

// Letting go of the throttle at 100 slows the bike gently (engine braking, 0.1 … 0.35 g, where
// the brake gives about 1 g) and rolls it on far past where the brake stops it; once slowed to
// walking pace the idle brake holds it still.
TEST_P(RealBike, CoastingFromAHundredSlowsGentlyThenHolds) {
    RideUpTo(100);
    const float from = bike->speed;
    const Vec3 start = Position();
    bike->accelFwd = 0;
    // The first second goes on the back wheel's spin under full throttle running down.
    Frames(60);
    const float rolling = bike->speed;
    Frames(60 * 2);
    const float g = (rolling - bike->speed) / 3.2f / 2 / 9.81f;
    EXPECT_GT(g, 0.1f) << bike->speed << " after 2 s from " << rolling;
    EXPECT_LT(g, 0.35f) << bike->speed << " after 2 s from " << rolling;
    int frames = 0;
    while (bike->speed > 0.5f && frames < 60 * 60) {
        Frames(1);
        ++frames;
        ASSERT_FALSE(bike->crash);
    }
    ASSERT_LT(frames, 60 * 60) << "never stopped";
    Vec3 d = Position() - start;
    d.y = 0;
    EXPECT_GT(d.Length() * (100 / from) * (100 / from), 120);  // twice the longest stop
    const Vec3 parked = Position();
    Frames(60 * 3);
    EXPECT_LT(engine::Distance(Position(), parked), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(EveryBike, RealBike, ::testing::Range(0, content::kBikeCount));

}  // namespace
