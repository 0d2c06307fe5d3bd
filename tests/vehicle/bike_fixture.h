#pragma once
// A riding test bed: Bullet physics, the silent sound device, a long flat road tagged "street"
// and one bike built from the default settings, with the nodes a bike template carries.
//
// The body weighs 300 kg (a 220 kg touring motorbike and an 80 kg rider). Its root sits 1.1 m
// up, so the default centre of mass 0.6 m below it lies 0.5 m above the road, as on a real
// bike; the axles hang 0.7 m below the root, 0.8 m ahead of it and 0.6 m behind (a 1.4 m
// wheelbase carrying a little more on the back wheel), so the 0.3 m wheels on the default
// springs rest on the road.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/sounds/sound_bank.h"
#include "engine/audio_device.h"
#include "engine/audio_source.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/collider.h"
#include "engine/headless/silent_audio.h"
#include "engine/light.h"
#include "engine/particle_emitter.h"
#include "engine/physics_world.h"
#include "engine/rigidbody.h"
#include "engine/wheel_collider.h"
#include "engine/world.h"
#include "vehicle/bike_control.h"

namespace bike_test {

inline constexpr float kStep = 0.02f;
inline constexpr float kBodyMass = 300;
inline constexpr float kRootHeight = 1.1f;
inline constexpr float kAxleHeight = -0.7f;
inline constexpr float kFrontAxle = 0.8f;
inline constexpr float kBackAxle = -0.6f;

struct BikeOptions {
    bool automatic = true;
    bool ai = false;
    /// Road slope about the x axis, degrees (positive rises ahead).
    float slope = 0;
    /// Gear ratios in place of the default table.
    std::optional<std::vector<float>> gears;
};

class BikeRig {
public:
    explicit BikeRig(BikeOptions options = {}) {
        using namespace engine;
        world.time().fixed_delta = kStep;
        physics = &world.Provide<PhysicsWorld>(CreateBulletPhysics(world));
        audio = &world.Provide<AudioDevice>(CreateSilentAudio(world));

        // A triangle road in 100 m tiles: Bullet's ray test is unreliable on kilometre boxes.
        GameObject& road = world.CreateObject("Road");
        road.tag = "street";
        road.transform().SetRotation(Quat::Euler(-options.slope, 0, 0));
        std::vector<Vec3> vertices;
        std::vector<uint32_t> indices;
        constexpr int kAcross = 6, kAlong = 32;
        for (int z = 0; z <= kAlong; ++z)
            for (int x = 0; x <= kAcross; ++x)
                vertices.push_back(Vec3(-300 + 100.0f * x, 0, -200 + 100.0f * z));
        for (int z = 0; z < kAlong; ++z)
            for (int x = 0; x < kAcross; ++x) {
                uint32_t a = z * (kAcross + 1) + x, b = a + 1, c = a + kAcross + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        auto& ground = road.AddComponent<MeshCollider>();
        ground.SetMesh(std::move(vertices), std::move(indices));
        ground.friction = 0.9f;

        World::BuildBatch batch(world);
        root = &world.CreateObject("Bike");
        if (options.ai)
            root->tag = std::string(vehicle::BikeControl::kAITag);
        root->transform().SetPositionAndRotation(
            road.transform().rotation() * Vec3(0, kRootHeight, 0), road.transform().rotation());
        body = &root->AddComponent<Rigidbody>();
        body->mass = kBodyMass;
        auto& hull = root->AddComponent<BoxCollider>();
        hull.center = Vec3(0, -0.2f, 0.1f);
        hull.size = Vec3(0.4f, 0.6f, 1.4f);

        GameObject& mainBody = world.CreateObject("MainBody", root);
        GameObject& bar = world.CreateObject("Handlebar", &mainBody);
        bar.transform().local_position = Vec3(0, 0.1f, 0.6f);

        auto wheel = [&](const char* name, float z, GameObject*& axle, GameObject*& tyre) {
            axle = &world.CreateObject(std::string("Axle") + name, root);
            axle->transform().local_position = Vec3(0, kAxleHeight, z);
            tyre = &world.CreateObject(std::string("Wheel") + name, axle);
            tyre->AddComponent<SphereCollider>().radius = 0.3f;
        };
        wheel("Front", kFrontAxle, axle_front, wheel_front);
        wheel("Back", kBackAxle, axle_back, wheel_back);

        auto& bank = content::SoundBank::Shared();
        GameObject& sound = world.CreateObject("Sound", root);
        auto source = [&](std::string_view clip, bool loop, bool autoplay) {
            GameObject& o = world.CreateObject(std::string(clip), &sound);
            auto& s = o.AddComponent<AudioSource>();
            s.clip = bank.Get(clip);
            s.loop = loop;
            s.play_on_awake = autoplay;
            return Ref<AudioSource>(s);
        };

        GameObject& lamp = world.CreateObject("BrakeLight", root);
        auto& light = lamp.AddComponent<Light>();
        light.type = LightType::kPoint;
        light.intensity = 0;

        GameObject& dust = world.CreateObject("DustTemplate");
        dust.SetActive(false);
        dust.AddComponent<ParticleEmitter>().SetEmitting(false);
        auto flame = [&](float x) {
            GameObject& o = world.CreateObject("Exhaust", root);
            o.transform().local_position = Vec3(x, 0.2f, -0.8f);
            auto& e = o.AddComponent<ParticleEmitter>();
            e.emission_rate = 0;
            return Ref<ParticleEmitter>(e);
        };

        bike = &root->AddComponent<vehicle::BikeControl>();
        bike->bikeSetting.automaticGear = options.automatic;
        if (options.gears)
            bike->bikeSetting.gears = *options.gears;
        bike->bikeSetting.MainBody = mainBody;
        bike->bikeSetting.bikeSteer = bar;
        bike->bikeWheels.wheels = {wheel_front, wheel_back, axle_front, axle_back};
        bike->Sound = sound;
        bike->bikeSounds = {source(content::sounds::kEngineIdle, true, true),
                            source(content::sounds::kEngineLow, true, true),
                            source(content::sounds::kEngineHigh, true, true),
                            source(content::sounds::kCrash, false, false),
                            source(content::sounds::kNitro, true, false),
                            source(content::sounds::kGearChange, false, false)};
        bike->bikeLights.brakeLights = {Ref<Light>(light)};
        bike->bikeParticles = {dust, flame(-0.15f), flame(0.15f)};
        vehicle::HitGround street;
        street.brakeSound = bank.Get(content::sounds::kSkid);
        street.groundSound = bank.Get(content::sounds::kRollTarmac);
        street.brakeColor = Color{0.5f, 0.5f, 0.5f, 1};
        bike->bikeSetting.hitGround = {street};
    }
    ~BikeRig() { vehicle::BikeControl::soundVolume = 1; }
    BikeRig(const BikeRig&) = delete;
    BikeRig& operator=(const BikeRig&) = delete;

    /// Hands the controls to the rider, as the race manager does after the countdown.
    void Release() {
        bike->activeControl = true;
        bike->controlMode = vehicle::ControlMode::touch;
    }
    /// One frame of one physics step.
    void Step() { world.Frame(kStep); }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5f); i < n; ++i) Step();
    }
    engine::WheelCollider& front() { return *bike->wheels[0].collider; }
    engine::WheelCollider& back() { return *bike->wheels[1].collider; }
    /// Roll of the bike root, −180 … 180 degrees.
    float Roll() const {
        float z = root->transform().euler_angles().z;
        return z > 180 ? z - 360 : z;
    }
    float Heading() const { return root->transform().euler_angles().y; }

    engine::World world;
    engine::PhysicsWorld* physics = nullptr;
    engine::AudioDevice* audio = nullptr;
    engine::GameObject* root = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::GameObject *axle_front = nullptr, *axle_back = nullptr;
    engine::GameObject *wheel_front = nullptr, *wheel_back = nullptr;
    vehicle::BikeControl* bike = nullptr;
};

}  // namespace bike_test
