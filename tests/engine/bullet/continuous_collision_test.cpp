#include "tests/engine/bullet/physics_fixture.h"

namespace physics_test {
namespace {

class ContinuousCollisionTest : public PhysicsTest {
protected:
    // The bike's real collision shape: a compound of chassis box and rider capsule on a 300 kg
    // body with its roll frozen, plus ray-cast wheels.
    GameObject& Bike(Vec3 position, Vec3 velocity) {
        GameObject& root = world.CreateObject("bike");
        root.transform().SetPosition(position);
        World::BuildBatch batch(world);
        root.AddComponent<BoxCollider>().size = {0.4f, 0.5f, 1.6f};
        GameObject& rider = world.CreateObject("rider", &root);
        rider.transform().SetLocalPosition({0, 0.6f, -0.2f});
        auto& capsule = rider.AddComponent<CapsuleCollider>();
        capsule.radius = 0.25f;
        capsule.height = 1;
        auto& rb = root.AddComponent<Rigidbody>();
        rb.mass = 300;
        rb.constraints = kFreezeRotationZ;
        rb.SetCenterOfMass({0, -0.6f, 0});
        rb.SetVelocity(velocity);
        for (float z : {0.7f, -0.7f}) {
            GameObject& w = world.CreateObject("wheel", &root);
            w.transform().SetLocalPosition({0, -0.3f, z});
            auto& wheel = w.AddComponent<WheelCollider>();
            wheel.radius = 0.3f;
            wheel.mass = 1000;
            wheel.suspension_distance = 0.2f;
            wheel.suspension_spring = {35000, 4000, 0.5f};
        }
        return root;
    }
    /// A flat road of triangles, as the city mesh is, with its surface at y = 0.
    GameObject& Road() {
        std::vector<Vec3> vertices;
        std::vector<uint32_t> indices;
        const int n = 20;
        const float cell = 10;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
                vertices.push_back({(i - n / 2) * cell, 0, (j - n / 2) * cell});
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = 0; j < n; ++j) {
                uint32_t a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
                indices.insert(indices.end(), {a, b, c, b, d, c});
            }
        GameObject& road = world.CreateObject("road");
        road.AddComponent<MeshCollider>().SetMesh(std::move(vertices), std::move(indices));
        return road;
    }
};

TEST_F(ContinuousCollisionTest, BikeAtTopSpeedDoesNotPassThroughAThinWall) {
    Road();
    GameObject& wall = world.CreateObject("wall");
    wall.transform().SetPosition({0, 2, 20});
    wall.AddComponent<BoxCollider>().size = {10, 4, 0.2f};
    Log(wall);
    GameObject& bike = Bike({0, 0.66f, 0}, {0, 0, 70});
    for (int i = 0; i < 50; ++i) {
        Step();
        ASSERT_LT(bike.transform().position().z, 20) << "through the wall at step " << i;
    }
    EXPECT_GE(std::count(events.begin(), events.end(), "wall:hit:bike"), 1);
}

TEST_F(ContinuousCollisionTest, BikeLandingAtTopSpeedDoesNotPassThroughTheRoad) {
    Road();
    // 70 m/s, falling at 40: 0.8 m down per step, more than the chassis is tall.
    GameObject& bike = Bike({0, 6, -40}, {0, -40, 57});
    for (int i = 0; i < 100; ++i) {
        Step();
        ASSERT_GT(bike.transform().position().y, 0.1f) << "through the road at step " << i;
    }
    EXPECT_LT(bike.transform().position().y, 1);  // sliding along the road, not thrown off it
}

}  // namespace
}  // namespace physics_test
