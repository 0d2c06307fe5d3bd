// One physics step of a riding scene: a 50,000-triangle static city, two bikes on ray-cast
// wheels and ten checkpoint triggers. The engine's Bullet world is measured against the same
// bodies and ray casts written directly against Bullet; the ratio of the two is the layer's
// overhead.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/support/reference_world.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace {

using namespace engine;

constexpr float kStep = 0.02f;
// At 0.02 s a step this is 8 s of riding.
constexpr int kStepsPerLap = 400;  // then the bikes go back to the start
// 20 m short of the first gate at z = -160 and 20 m inside the city's edge at z = -200. Both
// scenes place and reset their bikes from this array, so its order is the bike index.
const Vec3 kBikeStarts[] = {{-3, 1.2f, -180}, {3, 1.2f, -180}};

// 125 × 200 cells of 2 m, two triangles each: 50,000 triangles with gentle bumps.
std::shared_ptr<TriangleMesh> City() {
    auto mesh = std::make_shared<TriangleMesh>();
    const int nx = 125, nz = 200;
    const float cell = 2;
    // Both bounds are inclusive because 125 × 200 cells need 126 × 201 corner vertices.
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= nz; ++j) {
            // nx / 2 is integer division, 62, so x runs from -124 to 126 while z runs evenly from
            // -200 to 200.
            float x = (i - nx / 2) * cell, z = (j - nz / 2) * cell;
            mesh->vertices.push_back({x, 0.15f * std::sin(x * 0.3f) * std::cos(z * 0.2f), z});
        }
    for (uint32_t i = 0; i < nx; ++i)
        for (uint32_t j = 0; j < nz; ++j) {
            // Vertices lie in columns of nz + 1 = 201 along z, so the cell i = 1, j = 0 has a =
            // 201, b = 202, c = 402, d = 403. Both triangles are wound the same way and share the
            // edge b–c.
            uint32_t a = i * (nz + 1) + j, b = a + 1, c = a + nz + 1, d = c + 1;
            mesh->indices.insert(mesh->indices.end(), {a, b, c, b, d, c});
        }
    return mesh;
}

// Centre and size of trigger `i`: ten gates 15 m apart, from z = -160 to z = -25, the same for
// both worlds.
std::pair<Vec3, Vec3> Gate(int i) {
    return {{0, 2, -160.0f + 15 * i}, {12, 4, 0.5f}};
}

// The scene built from engine components. `bikes` points at bodies that belong to `world`, in the
// order of kBikeStarts.
struct EngineScene {
    World world;
    PhysicsWorld* physics;
    std::vector<Rigidbody*> bikes;

    explicit EngineScene(std::shared_ptr<TriangleMesh> city) {
        physics = &world.Provide<PhysicsWorld>(CreateBulletPhysics(world));
        // Stays in scope to the end of the constructor, so it spans the creation of every object
        // below.
        World::BuildBatch batch(world);
        world.CreateObject("city").AddComponent<MeshCollider>().mesh = city;
        for (int i = 0; i < 10; ++i) {
            GameObject& gate = world.CreateObject("gate");
            gate.transform().SetPosition(Gate(i).first);
            auto& box = gate.AddComponent<BoxCollider>();
            box.size = Gate(i).second;
            box.is_trigger = true;
        }
        for (Vec3 start : kBikeStarts) {
            GameObject& root = world.CreateObject("bike");
            root.transform().SetPosition(start);
            root.AddComponent<BoxCollider>().size = {0.4f, 0.5f, 1.6f};
            GameObject& rider = world.CreateObject("rider", &root);
            rider.transform().SetLocalPosition({0, 0.6f, -0.2f});
            auto& capsule = rider.AddComponent<CapsuleCollider>();
            capsule.radius = 0.25f;
            capsule.height = 1;
            auto& rb = root.AddComponent<Rigidbody>();
            rb.mass = 300;
            rb.angular_drag = 10;
            // Two wheels in line give no sideways support, so the roll about z is locked.
            rb.constraints = kFreezeRotationZ;
            rb.SetCenterOfMass({0, -0.6f, 0});
            bikes.push_back(&rb);
            for (float z : {0.7f, -0.7f}) {
                GameObject& w = world.CreateObject("wheel", &root);
                w.transform().SetLocalPosition({0, -0.3f, z});
                auto& wheel = w.AddComponent<WheelCollider>();
                wheel.radius = 0.3f;
                wheel.mass = 1000;
                wheel.suspension_distance = 0.2f;
                wheel.force_app_point_distance = 0.125f;
                wheel.suspension_spring = {35000, 4000, 0.5f};
                // Only the wheel at z = -0.7, the back one, drives.
                if (z < 0)
                    wheel.motor_torque = 600;
            }
        }
    }
    // Clears both velocities as well as the pose; otherwise a bike would start the next lap at its
    // old speed.
    void Reset() {
        for (size_t i = 0; i < bikes.size(); ++i) {
            bikes[i]->transform().SetPositionAndRotation(kBikeStarts[i], Quat::Identity());
            bikes[i]->SetVelocity({});
            bikes[i]->SetAngularVelocity({});
        }
    }
};

void BM_EngineStep(benchmark::State& state) {
    auto city = City();
    EngineScene scene(city);
    int steps = 0;
    for (auto _ : state) {
        // Steps the physics directly, not through World::Frame, so the frame loop stays out of the
        // figure.
        scene.physics->PhysicsStep(kStep);
        // Resets after steps 400, 800 and so on, inside the timing; the bare benchmark does the
        // same, so the ratio stays fair.
        if (++steps % kStepsPerLap == 0)
            scene.Reset();
    }
    benchmark::DoNotOptimize(scene.bikes[0]->velocity());
}

void BM_BareBulletStep(benchmark::State& state) {
    auto city = City();
    bullet::ReferenceScene scene;
    // A raw pointer: the local `city` keeps the mesh alive for the whole run.
    scene.city = city.get();
    scene.bikes.assign(std::begin(kBikeStarts), std::end(kBikeStarts));
    for (int i = 0; i < 10; ++i) scene.triggers.push_back(Gate(i));
    bullet::ReferenceWorld bare(scene);
    int steps = 0;
    for (auto _ : state) {
        bare.Step(kStep, 2000);
        if (++steps % kStepsPerLap == 0)
            bare.ResetBikes();
    }
    benchmark::DoNotOptimize(bare.BikePosition(0));
}

BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
