// The AI rider on a real bike of real Bullet physics: on its own flat road for the single
// behaviours, and in the district for its routes.
#include "ai/ai_movement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_bike_settings.h"
#include "ai/ai_path.h"
#include "ai/node_speed_info.h"
#include "content/bike_builder.h"
#include "content/city_builder.h"
#include "content/route_builder.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/headless/silent_audio.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "vehicle/bike_control.h"

namespace {

using engine::Vec3;

constexpr float kStep = 0.02f;
constexpr float kFrame = 1.0f / 60;
// Speed units per metre per second.
constexpr float kSpeedUnit = 3.2f;

class AIRiderWorld {
public:
    AIRiderWorld() {
        world.time().fixed_delta = kStep;
        world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
        world.Provide(engine::CreateSilentAudio(world));
    }
    // A flat road 2 km square round the origin.
    void FlatRoad() {
        engine::World::BuildBatch batch(world);
        engine::GameObject& road = world.CreateObject("Road");
        road.tag = "street";
        road.layer = content::kCityLayer;
        std::vector<Vec3> vertices;
        std::vector<uint32_t> indices;
        constexpr int kTiles = 20;
        for (int z = 0; z <= kTiles; ++z)
            for (int x = 0; x <= kTiles; ++x)
                vertices.push_back(Vec3(-1000 + 100.0f * x, 0, -1000 + 100.0f * z));
        for (int z = 0; z < kTiles; ++z)
            for (int x = 0; x < kTiles; ++x) {
                uint32_t a = z * (kTiles + 1) + x, b = a + 1, c = a + kTiles + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        road.AddComponent<engine::MeshCollider>().SetMesh(std::move(vertices), std::move(indices));
    }
    // Bike 0 as the AI rider of `route` at `skill`; it is placed on the route's start when it
    // first rides.
    ai::AI_Movement& Rider(const content::Route& route, int skill, int bike_index = 0) {
        // Built as a scene is: the components wake once every field is set.
        engine::World::BuildBatch batch(world);
        path = &content::BuildRoute(world, route, nullptr);
        content::BuiltBike b =
            content::BuildBike(world, bike_index, nullptr, route.nodes[0].position);
        bike = b.control;
        content::EquipAIRider(*b.root, *path, skill);
        return *b.root->GetComponent<ai::AI_Movement>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    Vec3 Position() const { return bike->transform().position(); }
    Vec3 Node(int i) const { return path->nodes[static_cast<size_t>(i)]->transform().position(); }

    engine::World world;
    ai::AI_Path* path = nullptr;
    vehicle::BikeControl* bike = nullptr;
};

// Nodes every `spacing` metres along straight legs between `corners` on the flat road.
content::Route Straights(const std::vector<Vec3>& corners) {
    return content::BuildStreetRoute("Test", corners, content::CityLayout{});
}

// The slowest the rider rides a route: a fifth of its speed limit, where braking lets go.
float TimeBound(const content::Route& route, float limit) {
    constexpr float kStartUp = 3;  // from standing, in neutral, to that speed
    return route.Length() / (0.2f * limit / kSpeedUnit) + kStartUp;
}

class EachDifficulty : public ::testing::TestWithParam<int> {};

TEST_P(EachDifficulty, RidesAShortRouteToItsEndInTime) {
    AIRiderWorld w;
    w.FlatRoad();
    const content::Route route = Straights({{0, 0, 0}, {0, 0, 150}, {80, 0, 150}, {80, 0, 40}});
    ai::AI_Movement& rider = w.Rider(route, GetParam());
    w.Frames(1);  // started: the difficulty has set the bike's limit
    const float bound = TimeBound(route, rider.maxAllowedSpeed);
    float t = kFrame;
    for (; t < bound && !rider.completedRace; t += kFrame) w.Frames(1);
    EXPECT_TRUE(rider.completedRace)
        << "at node " << rider.currentIndex << " of " << rider.endIndex;
    EXPECT_LE(t, bound);
    // The corners were ridden, not cut across a field: the end is where the route ends.
    EXPECT_LT(engine::Distance(w.Position(), route.nodes.back().position), 15.0f);
}

// The first race's opponent, the last one's, and the autopilot's untouched bike.
INSTANTIATE_TEST_SUITE_P(AIRider, EachDifficulty,
                         ::testing::Values(1, content::kAIRaceSteps, content::kFullSkill));

TEST(AIRider, ABrakingNodeSlowsToAFifthOfTheLimitThenThrottlesAgain) {
    AIRiderWorld w;
    w.FlatRoad();
    content::Route route;
    route.name = "Brake";
    constexpr int kBrakeNode = 20;  // 200 m out: well above a fifth of the limit by then
    for (int i = 0; i <= 40; ++i)
        route.nodes.push_back(
            {{0, 1, 10.0f * i},
             i == kBrakeNode ? std::optional(ai::typeOfSpeed::Decrease) : std::nullopt,
             1});
    ai::AI_Movement& rider = w.Rider(route, 2);
    const float release = 0.2f * w.bike->bikeSetting.LimitForwardSpeed;
    float at_node = 0, lowest = 1e9f;
    bool braked = false, throttled_again = false;
    for (int f = 0; f < 60 * 40 && !rider.completedRace; ++f) {
        w.Frames(1);
        if (!braked && rider.speed < 0) {
            braked = true;
            at_node = w.bike->speed;
            // At the node, or a little before it for a bike too fast to slow in time there.
            EXPECT_GE(rider.currentIndex, kBrakeNode - 5);
        }
        if (braked && !throttled_again) {
            lowest = std::min(lowest, w.bike->speed);
            throttled_again = rider.speed > 0;
        }
    }
    ASSERT_TRUE(braked);
    EXPECT_GT(at_node, 1.5f * release);
    EXPECT_TRUE(throttled_again);
    EXPECT_LE(lowest, release);
    EXPECT_GT(lowest, 0.5f * release);  // it let go of the brake there, it did not stop
    EXPECT_TRUE(rider.completedRace);
}

// Nodes every 10 m along +Z, node `brake` (if any) a braking one.
content::Route StraightRoute(int nodes, int brake = -1) {
    content::Route route;
    route.name = "Straight";
    for (int i = 0; i < nodes; ++i)
        route.nodes.push_back({{0, 1, 10.0f * i},
                               i == brake ? std::optional(ai::typeOfSpeed::Decrease) : std::nullopt,
                               1});
    return route;
}

// After a long straight the fastest bike brakes before its braking node, not only there: 30 m
// past the node, where a corner's arc begins at the earliest, it is about as slow as the node
// asks; braking from the node on would leave it far too fast for the corner.
TEST(AIRider, AFastBikeBrakesEarlyEnoughToReachItsBrakingNodeSlow) {
    AIRiderWorld w;
    w.FlatRoad();
    constexpr int kBrakeNode = 60;  // 600 m out: flat out by then
    ai::AI_Movement& rider = w.Rider(StraightRoute(80, kBrakeNode), content::kFullSkill, 3);
    const float release = 0.2f * w.bike->bikeSetting.LimitForwardSpeed;
    float top = 0, at_node = -1;
    for (int f = 0; f < 60 * 60 && at_node < 0; ++f) {
        w.Frames(1);
        top = std::max(top, w.bike->speed);
        if (rider.currentIndex > kBrakeNode + 3)
            at_node = w.bike->speed;
    }
    ASSERT_GE(at_node, 0) << "never reached node " << kBrakeNode;
    EXPECT_GT(top, 4 * release);
    EXPECT_LT(at_node, 1.2f * release);
}

TEST(AIRider, AWallAcrossTheRouteIsGotPastByResets) {
    AIRiderWorld w;
    w.FlatRoad();
    engine::GameObject& wall = w.world.CreateObject("Wall");
    wall.layer = content::kCityLayer;
    wall.transform().SetPosition({0, 2.5f, 60});
    wall.AddComponent<engine::BoxCollider>().size = {40, 5, 1};
    const content::Route route = Straights({{0, 0, 0}, {0, 0, 200}});
    ai::AI_Movement& rider = w.Rider(route, 3);
    const float wait = content::AIDifficulties()[2].waitTime;
    float t = 0;
    for (; t < 60 && !rider.completedRace; t += kFrame) w.Frames(1);
    EXPECT_TRUE(rider.completedRace);
    EXPECT_GT(w.Position().z, 150);
    EXPECT_GT(t, wait);  // it was stuck at the wall first
}

TEST(AIRider, ABikeBelowTheWorldIsPutBackOnItsRoute) {
    AIRiderWorld w;
    w.FlatRoad();
    const content::Route route = Straights({{0, 0, 0}, {0, 0, 200}});
    ai::AI_Movement& rider = w.Rider(route, 2);
    w.Frames(120);
    const int index = rider.currentIndex;
    ASSERT_GT(index, 1);
    w.bike->transform().SetPosition({300, -40, 300});
    w.Frames(2);
    EXPECT_LT(engine::Distance(w.Position(), w.Node(index - 1)), 3.0f);
    w.Frames(60 * 20);
    EXPECT_TRUE(rider.completedRace);
}

// The rider's steps on a bike standing still, called directly with the bike's speed set.
class RiderStep : public ::testing::Test {
protected:
    void SetUp() override {
        w.FlatRoad();
        content::Route route;
        route.name = "Steps";
        for (int i = 0; i <= 20; ++i) route.nodes.push_back({{0, 1, 10.0f * i}});
        rider = &w.Rider(route, 2);
        w.Frames(1);  // started
        w.bike->speed = 0.5f * rider->maxAllowedSpeed;
    }
    // The bike stands at node `i`, heading along the route.
    void AtNode(int i) {
        w.bike->transform().SetPositionAndRotation(w.Node(i), engine::Quat::Euler(0, 0, 0));
        rider->currentIndex = i;
    }
    AIRiderWorld w;
    ai::AI_Movement* rider = nullptr;
};

TEST_F(RiderStep, OnlyIncreaseAndDecreaseChangeTheThrottle) {
    struct Case {
        int operation;
        float throttle;
    };
    constexpr float kBefore = 0.25f;  // a throttle no instruction sets
    for (const Case c : {Case{0, 1}, Case{1, -1}, Case{2, kBefore}, Case{3, kBefore},
                         Case{4, kBefore}, Case{5, kBefore}, Case{6, kBefore}, Case{7, kBefore}}) {
        auto& info = w.path->nodes[5]->AddComponent<ai::Node_Speed_Info>();
        info.operation = static_cast<ai::typeOfSpeed>(c.operation);
        AtNode(5);
        rider->speed = kBefore;
        rider->Update();
        EXPECT_EQ(rider->speed, c.throttle) << "operation " << c.operation;
        EXPECT_EQ(rider->currentIndex, 6) << "operation " << c.operation;
        w.world.DestroyImmediate(*w.path->nodes[5].get());
        w.path->nodes[5] = &w.world.CreateObject("Node_5");
        w.path->nodes[5]->transform().SetPosition({0, 1, 50});
    }
    // No instruction at all: the throttle is left as it was.
    AtNode(7);
    rider->speed = kBefore;
    rider->Update();
    EXPECT_EQ(rider->speed, kBefore);
}

TEST_F(RiderStep, AReachedNodeSendsTheRiderToTheIndexAfterTheOneInItsName) {
    w.path->nodes[12]->name = "Node_12";
    AtNode(12);
    rider->Update();
    EXPECT_EQ(rider->currentIndex, 13);
    // The name, not the list position, decides: a node named for index 15 at position 12.
    w.path->nodes[12]->name = "Node_15";
    AtNode(12);
    rider->Update();
    EXPECT_EQ(rider->currentIndex, 16);
}

TEST_F(RiderStep, TheReachRadiusTriplesInTheAir) {
    const float reach = rider->temp_nodeFollowDistance;
    for (bool grounded : {true, false}) {
        AtNode(4);
        // Short of node 4 by twice the grounded reach.
        w.bike->transform().SetPosition(w.Node(4) - Vec3{0, 0, 2 * reach});
        w.bike->grounded = grounded;
        rider->Update();
        EXPECT_EQ(rider->currentIndex, grounded ? 4 : 5) << (grounded ? "grounded" : "airborne");
    }
}

TEST_F(RiderStep, AtTheEndTheLastThrottleAndSteeringStay) {
    AtNode(3);
    w.bike->accel = 0.7f;
    w.bike->steer = -0.4f;
    rider->currentIndex = rider->endIndex;
    rider->speed = -1;
    rider->Update();
    EXPECT_TRUE(rider->completedRace);
    EXPECT_EQ(w.bike->accel, 0.7f);
    EXPECT_EQ(w.bike->steer, -0.4f);
}

TEST_F(RiderStep, APassedNodeIsSkippedOnlyWithLogging) {
    for (bool logging : {false, true}) {
        AtNode(6);
        // Past node 6 by a few metres, within the radius for targets behind.
        w.bike->transform().SetPosition(w.Node(6) + Vec3{0, 0, 5});
        rider->enablePositionLogging = logging;
        w.bike->steer = 0.3f;
        rider->Update();
        EXPECT_EQ(rider->currentIndex, logging ? 7 : 6);
        EXPECT_EQ(w.bike->steer, 0.3f);  // steering is left alone while the target is behind
    }
}

TEST_F(RiderStep, TwoResetsAtOneIndexStepOneNodeOn) {
    rider->currentIndex = 5;
    rider->lastCurrentIndex = 0;
    rider->ResetPosition();
    EXPECT_LT(engine::Distance(w.Position(), w.Node(4)), 0.01f);
    rider->ResetPosition();
    EXPECT_EQ(rider->currentIndex, 6);
    EXPECT_LT(engine::Distance(w.Position(), w.Node(5)), 0.01f);
    const Vec3 facing = w.bike->transform().forward();
    EXPECT_GT(engine::Dot(facing, (w.Node(6) - w.Node(5)).Normalized()), 0.99f);
}

TEST_F(RiderStep, ResetsAtTheEndOfTheRouteStayOnItsLastNode) {
    const int last = static_cast<int>(w.path->nodes.size()) - 1;
    rider->currentIndex = last;
    rider->lastCurrentIndex = last;
    rider->ResetPosition();  // to the end index: no node there to look at
    EXPECT_EQ(rider->currentIndex, last + 1);
    rider->ResetPosition();
    rider->ResetPosition();  // past the end: no node there to stand on either
    EXPECT_EQ(rider->currentIndex, last + 2);
    EXPECT_LT(engine::Distance(w.Position(), w.Node(last)), 0.01f);
    EXPECT_GT(w.bike->transform().forward().z, 0.99f);  // along the last leg
}

// Every route of the district at every difficulty, in the district with its kerbs, ramps and
// buildings: the rider gets to the end, however often it has to be put back.
class DistrictRoute : public ::testing::TestWithParam<int> {};

TEST_P(DistrictRoute, EveryRouteIsRiddenToItsEnd) {
    const content::CityLayoutSettings settings;
    const content::CityLayout city = content::BuildCityLayout(settings);
    const auto routes = content::BuildDistrictRoutes(settings, city);
    for (const content::Route& route : routes) {
        SCOPED_TRACE(route.name);
        AIRiderWorld w;
        content::BuildCity(w.world, city);
        ai::AI_Movement& rider = w.Rider(route, GetParam());
        w.Frames(1);  // started: the difficulty has set the bike's limit
        const float bound = TimeBound(route, rider.maxAllowedSpeed);
        float t = kFrame;
        float off_road = 0;
        for (; t < bound && !rider.completedRace; t += kFrame) {
            w.Frames(1);
            const Vec3 p = w.Position();
            if (p.y < -1 || p.y > 12)
                off_road += kFrame;
        }
        EXPECT_TRUE(rider.completedRace)
            << "node " << rider.currentIndex << " of " << rider.endIndex << " after " << t
            << " s at (" << w.Position().x << ", " << w.Position().y << ", " << w.Position().z
            << ")";
        EXPECT_LT(off_road, 2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(AIRider, DistrictRoute, ::testing::Values(1, 2, 3));

}  // namespace
