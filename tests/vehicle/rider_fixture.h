/*
 * Builds a complete riding scene in its constructor and hands tests raw pointers to the parts.
 * Ground and bike frame come first, then the drive controller and the rider, and last the rider
 * animation, which refers to the parts made before it. A test adds obstacles with Wall, sets a
 * speed with Launch and advances with Step or Run. The world owns the objects, so the pointers are
 * good as long as the rig lives.
 */
#pragma once
// A bike with its rider on Bullet physics: a flat ground the crash probe does not see, a bike
// built from the default settings with handlebar grips and foot pegs, and the default rider
// figure seated on the main body with its animator, a one-body ragdoll and the rider animation.
// One physics step per frame.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/procedural_clips.h"
#include "content/rider_skeleton.h"
#include "engine/animation/animator.h"
#include "engine/animation/humanoid_rig.h"
#include "engine/animation/ragdoll.h"
#include "engine/audio/audio_source.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/headless/silent_audio.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "tests/engine/audio/wave_capture.h"
#include "tests/vehicle/test_bike.h"
#include "vehicle/bike_animation.h"
#include "vehicle/bike_control.h"

namespace rider_test {

using engine::GameObject;
using engine::Vec3;

// Used both as the fixed physics step and as the frame length in Step, which is what ties one
// physics step to one frame.
inline constexpr float kStep = 0.02f;
inline constexpr int kGroundLayer = 10;

class RiderRig {
public:
    RiderRig() {
        using namespace engine;
        using namespace content;
        world.time().fixed_delta = kStep;
        physics = &world.Provide<PhysicsWorld>(CreateBulletPhysics(world));
        world.Provide<AudioDevice>(CreateSilentAudio(world));

        GameObject& ground = world.CreateObject("Ground");
        ground.layer = kGroundLayer;
        ground.tag = "street";
        // Two tiles across and five along, 50 m each from (-50, -50): the road covers x from -50
        // to 50 and z from -50 to 200, so a bike launched from z = 0 has 200 m ahead of it.
        bike_test::AddTiledGround(ground, 50, 2, 5, -50, -50).friction = 0.9f;

        // Stays open until the constructor returns. The references below are assigned after
        // AddComponent, while both Awake methods read them, so they have to be in place before
        // Awake runs.
        World::BuildBatch batch(world);
        const bike_test::BikeFrame frame = bike_test::BuildBikeFrame(world);
        root = frame.root;
        root->transform().SetLocalPosition({0, bike_test::kRootHeight, 0});
        body = frame.body;
        hull = frame.hull;
        main_body = frame.main_body;
        handlebar = frame.handlebar;
        for (float side : {-1.0f, 1.0f}) {
            GameObject& grip = world.CreateObject(side < 0 ? "GripL" : "GripR", handlebar);
            grip.transform().SetLocalPosition({0.32f * side, 0.15f, -0.1f});
            GameObject& peg = world.CreateObject(side < 0 ? "PegL" : "PegR", main_body);
            peg.transform().SetLocalPosition({0.2f * side, -0.55f, -0.1f});
            (side < 0 ? left_grip : right_grip) = &grip;
            (side < 0 ? left_peg : right_peg) = &peg;
        }

        bike = &root->AddComponent<vehicle::BikeControl>();
        bike->bikeSetting.MainBody = main_body;
        bike->bikeSetting.bikeSteer = handlebar;
        bike->bikeWheels.wheels = {frame.wheel_front, frame.wheel_back, frame.axle_front,
                                   frame.axle_back};

        // The rider sits on the seat; one body carries the whole figure once it falls.
        rider = &BuildRiderSkeleton(world, main_body);
        // With the root 1.1 m up, this puts the figure's origin 0.05 m above the road.
        // BikeAnimation::Awake captures this local pose, and Recover puts the rider back into it.
        rider->transform().SetLocalPosition({0, -1.05f, 0.1f});
        animator = &rider->AddComponent<Animator>(clips::RiderController());
        rider->AddComponent<Ragdoll>();
        rider_body = &rider->AddComponent<Rigidbody>();
        rider_body->mass = 75;
        rider_collider = &rider->AddComponent<BoxCollider>();
        rider_collider->center = {0, 1.0f, 0};
        rider_collider->size = {0.45f, 1.6f, 0.4f};

        GameObject& holder = world.CreateObject("RiderAnimation", root);
        event_point = &world.CreateObject("EventPoint", root);
        // The hull ends 0.8 m ahead of the root (centre 0.1 plus half of 1.4), so the probe starts
        // 0.1 m in front of it.
        event_point->transform().SetLocalPosition({0, 0, 0.9f});
        crash_sound = &holder.AddComponent<AudioSource>();
        crash_sound->clip = wheelie_test::Tone(150, 0.5f);
        crash_sound->play_on_awake = false;
        anim = &holder.AddComponent<vehicle::BikeAnimation>();
        anim->myBike = root;
        anim->player = rider;
        anim->eventPoint = event_point;
        anim->crashSound = crash_sound;
        // With the road's layer masked out, the probe's downward slant in the air cannot take the
        // landing for an obstacle.
        anim->bikeCrashLayer = ~engine::MaskOf(kGroundLayer);
        anim->IKPoints = {right_grip, left_grip, right_peg, left_peg};
    }
    // soundVolume is static and outlives the rig, so a volume set by one test is put back before
    // the next.
    ~RiderRig() { vehicle::BikeControl::soundVolume = 1; }
    RiderRig(const RiderRig&) = delete;
    RiderRig& operator=(const RiderRig&) = delete;

    /// A wall across the road whose near face is `distance` m ahead of the bike's front.
    engine::BoxCollider& Wall(float distance, GameObject* parent = nullptr) {
        GameObject& wall = world.CreateObject("Wall", parent);
        // The box is 1 m deep, so its centre lies half a metre past the near face. For a distance
        // of 5 the centre is at z = 6.4 and the face at 5.9, counted for a bike whose root is
        // still at z = 0.
        wall.transform().SetPosition({0, 1.5f, 0.9f + distance + 0.5f});
        auto& box = wall.AddComponent<engine::BoxCollider>();
        box.size = {12, 3, 1};
        return box;
    }
    /// Sends the bike straight ahead at `speed` in drive-controller units (m/s × 3.2).
    void Launch(float speed) { body->SetVelocity({0, 0, speed / 3.2f}); }
    void Step() { world.Frame(kStep); }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest step count, so a quotient just under a whole number
        // does not lose a step: 1 s gives 50 steps.
        for (int i = 0, n = static_cast<int>(seconds / kStep + 0.5f); i < n; ++i) Step();
    }
    engine::Vec3 Bone(engine::HumanBone b) const {
        return rider->GetComponent<engine::HumanoidRig>()->bone(b)->transform().position();
    }

    engine::World world;
    engine::PhysicsWorld* physics = nullptr;
    GameObject* root = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::BoxCollider* hull = nullptr;
    GameObject* main_body = nullptr;
    GameObject* handlebar = nullptr;
    GameObject *left_grip = nullptr, *right_grip = nullptr, *left_peg = nullptr,
               *right_peg = nullptr;
    vehicle::BikeControl* bike = nullptr;
    GameObject* rider = nullptr;
    engine::Animator* animator = nullptr;
    engine::Rigidbody* rider_body = nullptr;
    engine::BoxCollider* rider_collider = nullptr;
    GameObject* event_point = nullptr;
    engine::AudioSource* crash_sound = nullptr;
    vehicle::BikeAnimation* anim = nullptr;
};

}  // namespace rider_test
