/*
 * Wires a whole rideable scene in one constructor, then lets a test move time on by hand and read
 * the results. A test sets inputs on `bike`, calls `Release` to give the rider control, advances
 * with `Step` or `Run`, and reads the pose from `root` and the torques through `front` and `back`.
 * Nothing moves between those calls. The raw pointers refer to things held by `world`, so they are
 * good only while the rig lives.
 */
#pragma once
// A riding test bed: Bullet physics, the silent sound device, a long flat road tagged "street"
// and one bike built from the default settings on the shared test frame.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/sounds/sound_bank.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/headless/silent_audio.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/light.h"
#include "engine/render/particle_emitter.h"
#include "engine/scene/world.h"
#include "tests/vehicle/test_bike.h"
#include "vehicle/bike_control.h"

namespace bike_test {

// Serves as both the physics step and the frame length, so a frame carries one step: 50 steps make
// a second.
inline constexpr float kStep = 0.02f;

struct BikeOptions {
    bool automatic = true;
    bool ai = false;
    /// Road slope about the x axis, degrees (positive rises ahead).
    float slope = 0;
    /// Gear ratios in place of the default table.
    std::optional<std::vector<float>> gears = std::nullopt;
};

class BikeRig {
public:
    explicit BikeRig(BikeOptions options = {}) {
        using namespace engine;
        world.time().fixed_delta = kStep;
        physics = &world.Provide<PhysicsWorld>(CreateBulletPhysics(world));
        audio = &world.Provide<AudioDevice>(CreateSilentAudio(world));

        GameObject& road = world.CreateObject("Road");
        road.tag = "street";
        // The minus sign turns a positive slope into a climb: 10 becomes a rotation of -10 about
        // x, which tips the forward direction up.
        road.transform().SetRotation(Quat::Euler(-options.slope, 0, 0));
        // Six 100 m tiles span x from -300 to 300 and 32 span z from -200 to 3000. Thirty seconds
        // at speed 220 (about 69 m/s at 3.2 units per m/s) need some 2,060 m, so the long rides
        // stay on the road.
        AddTiledGround(road, 100, 6, 32, -300, -200).friction = 0.9f;

        // Stays open until the constructor returns, so the tag, gear options and references below
        // are all written before the batch closes. Settings moved after that point would miss the
        // bike's set-up.
        World::BuildBatch batch(world);
        const BikeFrame frame = BuildBikeFrame(world);
        root = frame.root;
        body = frame.body;
        axle_front = frame.axle_front;
        axle_back = frame.axle_back;
        wheel_front = frame.wheel_front;
        wheel_back = frame.wheel_back;
        if (options.ai)
            root->tag = std::string(vehicle::BikeControl::kAITag);
        // The height is measured along the road's normal, since the offset is rotated with the
        // road; on a slope both wheels keep the same clearance.
        root->transform().SetPositionAndRotation(
            road.transform().rotation() * Vec3(0, kRootHeight, 0), road.transform().rotation());
        GameObject& mainBody = *frame.main_body;
        GameObject& bar = *frame.handlebar;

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
        // Starts dark, so any brightness a test reads was put there by the bike.
        light.intensity = 0;

        GameObject& dust = world.CreateObject("DustTemplate");
        dust.SetActive(false);
        dust.AddComponent<ParticleEmitter>().SetEmitting(false);
        auto flame = [&](float x) {
            GameObject& o = world.CreateObject("Exhaust", root);
            o.transform().SetLocalPosition(Vec3(x, 0.2f, -0.8f));
            auto& e = o.AddComponent<ParticleEmitter>();
            // Starts at zero, so a rate seen during a boost comes from the bike.
            e.emission_rate = 0;
            return Ref<ParticleEmitter>(e);
        };

        bike = &root->AddComponent<vehicle::BikeControl>();
        bike->bikeSetting.automaticGear = options.automatic;
        // Tests whether a table was given, not whether it has entries: an empty vector does
        // replace the default gears, which is how a test gets a bike without any.
        if (options.gears)
            bike->bikeSetting.gears = *options.gears;
        bike->bikeSetting.MainBody = mainBody;
        bike->bikeSetting.bikeSteer = bar;
        // Front comes before back; `front()` and `back()` rely on that order when they index the
        // bike's wheels.
        bike->bikeWheels.wheels = {wheel_front, wheel_back, axle_front, axle_back};
        bike->Sound = sound;
        // Filled by position, so the order matters. The three engine loops play from the start,
        // nitro loops but waits to be started, and crash and gear change are one-shots.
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
    // The volume is static and outlives the rig, so it is put back to 1 to keep one test's setting
    // from reaching the next.
    ~BikeRig() { vehicle::BikeControl::soundVolume = 1; }
    // A copy's pointers would still lead into the first rig's world.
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
        // Adding a half before truncating rounds to the nearest step: 0.5 s gives 25, even if the
        // division lands just below it.
        for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5f); i < n; ++i) Step();
    }
    engine::WheelCollider& front() { return *bike->wheels[0].collider; }
    engine::WheelCollider& back() { return *bike->wheels[1].collider; }
    /// Roll of the bike root, −180 … 180 degrees.
    float Roll() const {
        // Folds angles above 180 to negative ones, so a lean of 359 reads as -1 and can be
        // compared with 0.
        float z = root->transform().euler_angles().z;
        return z > 180 ? z - 360 : z;
    }
    // Not folded as `Roll` is: it jumps at a full turn, so add up differences with `DeltaAngle`
    // rather than subtracting two readings.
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
