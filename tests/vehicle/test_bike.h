#pragma once
// The road and the bike frame the riding test beds share.
//
// The body weighs 300 kg (a 220 kg touring motorbike and an 80 kg rider). Its root sits 1.1 m
// up, so the default centre of mass 0.6 m below it lies 0.5 m above the road, as on a real
// bike; the axles hang 0.7 m below the root, 0.8 m ahead of it and 0.6 m behind (a 1.4 m
// wheelbase carrying a little more on the back wheel), so the 0.3 m wheels on the default
// springs rest on the road.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace bike_test {

inline constexpr float kBodyMass = 300;
inline constexpr float kRootHeight = 1.1f;
inline constexpr float kAxleHeight = -0.7f;
inline constexpr float kFrontAxle = 0.8f;
inline constexpr float kBackAxle = -0.6f;

/// A flat road at y = 0 on `object`: `across` × `along` square tiles of `tile` m from the corner
/// (x0, z0), two triangles each. Tiles, not one box: Bullet's ray test (the wheels) is unreliable
/// on boxes of hundreds of metres.
inline engine::MeshCollider& AddTiledGround(engine::GameObject& object, float tile, int across,
                                            int along, float x0, float z0) {
    std::vector<engine::Vec3> vertices;
    std::vector<uint32_t> indices;
    for (int z = 0; z <= along; ++z)
        for (int x = 0; x <= across; ++x)
            vertices.push_back(engine::Vec3(x0 + tile * x, 0, z0 + tile * z));
    for (int z = 0; z < along; ++z)
        for (int x = 0; x < across; ++x) {
            uint32_t a = z * (across + 1) + x, b = a + 1, c = a + across + 1, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    auto& ground = object.AddComponent<engine::MeshCollider>();
    ground.SetMesh(std::move(vertices), std::move(indices));
    return ground;
}

/// The nodes a bike template carries, without its controller.
struct BikeFrame {
    engine::GameObject* root = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::BoxCollider* hull = nullptr;
    engine::GameObject* main_body = nullptr;
    engine::GameObject* handlebar = nullptr;
    engine::GameObject *axle_front = nullptr, *axle_back = nullptr;
    engine::GameObject *wheel_front = nullptr, *wheel_back = nullptr;
};

/// A "Bike" root with its body and hull, its main body and handlebar, and both wheels on their
/// axles; placing the root is the caller's.
inline BikeFrame BuildBikeFrame(engine::World& world) {
    using engine::GameObject;
    using engine::Vec3;
    BikeFrame f;
    f.root = &world.CreateObject("Bike");
    f.body = &f.root->AddComponent<engine::Rigidbody>();
    f.body->mass = kBodyMass;
    f.hull = &f.root->AddComponent<engine::BoxCollider>();
    f.hull->center = Vec3(0, -0.2f, 0.1f);
    f.hull->size = Vec3(0.4f, 0.6f, 1.4f);
    f.main_body = &world.CreateObject("MainBody", f.root);
    f.handlebar = &world.CreateObject("Handlebar", f.main_body);
    f.handlebar->transform().SetLocalPosition(Vec3(0, 0.1f, 0.6f));
    auto wheel = [&](const char* name, float z, GameObject*& axle, GameObject*& tyre) {
        axle = &world.CreateObject(std::string("Axle") + name, f.root);
        axle->transform().SetLocalPosition(Vec3(0, kAxleHeight, z));
        tyre = &world.CreateObject(std::string("Wheel") + name, axle);
        tyre->AddComponent<engine::SphereCollider>().radius = 0.3f;
    };
    wheel("Front", kFrontAxle, f.axle_front, f.wheel_front);
    wheel("Back", kBackAxle, f.axle_back, f.wheel_back);
    return f;
}

}  // namespace bike_test
