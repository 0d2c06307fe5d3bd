/*
 * Sets up a two-wheeled bike and poses it each frame. Awake checks the rigid body, wheel nodes and
 * gear table, then builds or reuses one collider per wheel. Update smooths the steering into a
 * lean and splits the result: the rigid body is kept rolled level and yawed, while the main body
 * shows lean and wheelie. The crash flag suspends that posing. A fallen bike is righted around the
 * place UprightPosition works out, which ResetBike shares with the rider animation.
 */
#include "vehicle/bike_control.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/light.h"
#include "engine/render/particle_emitter.h"
#include "engine/scene/operation_table.h"
#include "engine/scene/world.h"
#include "vehicle/drive_rules.h"

namespace vehicle {

using engine::Clamp;
using engine::Clamp01;
using engine::GameObject;
using engine::Quat;
using engine::Vec3;

float BikeControl::SoundVolume() const {
    return Clamp(soundVolume, 0.0f, 1.0f);
}

bool BikeControl::IsAIBike() const {
    return game_object().CompareTag(kAITag);
}

// --- Gearbox ---

void BikeControl::ShiftUp() {
    // Both shift directions share shiftDelay: after a shift up at 10 s neither works before 12.5
    // s, while a shift down blocks for just 0.1 s.
    const float now = world().time().time_since_level_load();
    if (now < shiftDelay)
        return;
    // The cast comes before the subtraction: an empty table gives -1 and the method returns, where
    // an unsigned 0 - 1 would wrap to a huge number.
    const int top = static_cast<int>(bikeSetting.gears.size()) - 1;
    if (currentGear >= top)
        return;
    PlayGearSound();
    // A manual box steps from first into neutral, and from neutral up into first.
    if (bikeSetting.automaticGear || currentGear != 0) {
        ++currentGear;
    } else if (NeutralGear) {
        currentGear = 1;
        NeutralGear = false;
    } else {
        // Gear 0 has two states in a manual box, told apart by NeutralGear. Going up runs from
        // gear 0 with the flag off to gear 0 with it on, then to gear 1, so leaving the bottom
        // takes two shifts.
        NeutralGear = true;
    }
    shiftDelay = now + 2.5f;
    shiftTime = 1.5f;
}

void BikeControl::ShiftDown() {
    const float now = world().time().time_since_level_load();
    if (now < shiftDelay)
        return;
    if (!(currentGear > 0 || NeutralGear))
        return;
    PlayGearSound();
    if (bikeSetting.automaticGear) {
        // Gear 0 is the bottom of the table: neutral can only drop into reverse.
        if (currentGear > 0)
            --currentGear;
        else
            NeutralGear = false;
    } else if (currentGear == 0) {
        NeutralGear = false;
    } else if (currentGear == 1) {
        if (!NeutralGear) {
            // The mirror of ShiftUp: gear 1 drops to gear 0 with the flag on, and the next shift
            // down clears the flag.
            currentGear = 0;
            NeutralGear = true;
        }
    } else {
        --currentGear;
    }
    shiftDelay = now + 0.1f;
    shiftTime = 2.0f;
}

void BikeControl::PlayGearSound() {
    if (IsAIBike())
        return;
    if (engine::AudioSource* s = bikeSounds.switchGear.get()) {
        s->volume = SoundVolume() * 0.3f;
        s->Play();
    }
}

// --- Set-up ---

WheelComponent BikeControl::SetWheelComponent(GameObject& wheel, GameObject& axle, bool drive,
                                              float maxSteer) {
    GameObject& root = game_object();
    GameObject& holder = world().CreateObject(wheel.name + "Collider", &root);
    wheelco.push_back(holder);
    // The holder takes the wheel's place but the root's rotation, so the collider points along the
    // bike whichever way the wheel node is turned.
    holder.transform().SetPositionAndRotation(wheel.transform().position(),
                                              root.transform().rotation());
    auto& collider = holder.AddComponent<engine::WheelCollider>();

    WheelComponent w;
    w.wheel = wheel;
    w.axle = axle;
    w.collider = collider;
    w.drive = drive;
    w.maxSteer = maxSteer;
    w.startPos = axle.transform().local_position();
    w.rotation = 0;
    return w;
}

void BikeControl::Awake() {
    controlMode = ControlMode::touch;
    if (bikeSetting.automaticGear)
        NeutralGear = false;
    if (!myRigidbody)
        myRigidbody = game_object().GetComponent<engine::Rigidbody>();
    if (GameObject* bar = bikeSetting.bikeSteer.get())
        SteerRotation = bar->transform().local_rotation();
    if (!engine_mix_set_) {
        auto volume = [](const engine::Ref<engine::AudioSource>& s) {
            return s ? s->volume : 1.0f;
        };
        engine_mix_.Reset(volume(bikeSounds.IdleEngine), volume(bikeSounds.LowEngine),
                          volume(bikeSounds.HighEngine));
        engine_mix_set_ = true;
    }

    const ConnectWheel& nodes = bikeWheels.wheels;
    // These nodes are dereferenced below. An early return skips set_up_, which marks a bike whose
    // colliders are both configured.
    if (!myRigidbody || !nodes.wheelFront || !nodes.wheelBack || !nodes.AxleFront ||
        !nodes.AxleBack) {
        engine::Log::Error("BikeControl on " + game_object().name +
                           ": rigid body or wheel nodes missing, the bike will not ride");
        return;
    }
    // Gear 0 is read on every step; an empty table would index before its start.
    if (bikeSetting.gears.empty()) {
        engine::Log::Error("BikeControl on " + game_object().name +
                           ": no gears in the bike settings, the bike will not ride");
        return;
    }

    // A copy of a bike that was already set up brings its wheel objects along (remapped).
    const bool copied = wheels[0].collider && wheels[1].collider;
    // RemapRefs empties a collider that lies outside the copy, and one missing collider is enough
    // to build both anew.
    if (!copied) {
        wheelco.clear();
        wheels[0] = SetWheelComponent(*nodes.wheelFront, *nodes.AxleFront, false,
                                      bikeSetting.maxSteerAngle);
        wheels[1] = SetWheelComponent(*nodes.wheelBack, *nodes.AxleBack, true, 0);
    }

    for (WheelComponent& w : wheels) {
        engine::WheelCollider& c = *w.collider;
        engine::Transform& t = c.transform();
        // Puts both wheels on the centre line, so the suspension pushes with no lever to one side
        // that would roll the bike.
        t.SetLocalPosition(Vec3(0, t.local_position().y, t.local_position().z));
        c.suspension_distance = bikeWheels.setting.Distance;
        c.force_app_point_distance = bikeSetting.forceAppDistance;
        c.suspension_spring.spring = bikeSetting.springs;
        c.suspension_spring.damper = bikeSetting.dampers;
        c.radius = bikeWheels.setting.Radius;
        c.mass = bikeWheels.setting.Weight;
        // Grip along the wheel peaks at a slip of 0.4 and falls off to 0.5 at 0.8; sideways it
        // peaks sooner, at 0.2, and keeps 0.75 at 0.5. Stiffness scales both curves.
        c.forward_friction.extremum_slip = 0.4f;
        c.forward_friction.asymptote_slip = 0.8f;
        c.forward_friction.asymptote_value = 0.5f;
        c.forward_friction.stiffness = bikeSetting.stiffness;
        c.sideways_friction.extremum_slip = 0.2f;
        c.sideways_friction.asymptote_slip = 0.5f;
        c.sideways_friction.asymptote_value = 0.75f;
        c.sideways_friction.stiffness = bikeSetting.stiffness;
    }
    set_up_ = true;
}

// --- Every frame ---

void BikeControl::Update() {
    const float dt = world().time().delta();
    const engine::Input& input = world().input();
    if (activeControl && !bikeSetting.automaticGear) {
        if (input.GetKeyDown(engine::Key::kPageUp))
            ShiftUp();
        if (input.GetKeyDown(engine::Key::kPageDown))
            ShiftDown();
    }
    // Stands ahead of the crash test below, so a bike lying still can be righted during a crash
    // too.
    ResetBike();

    // At 0.02 s a frame this closes a fifth of the gap to its target, and the lean below closes a
    // tenth, so the lean trails the steering.
    steer2 = engine::LerpAngle(steer2, -steer * bikeSetting.maxSteerAngle, dt * 10);
    // Reaches 1 at a speed of 100. At 50, a steer2 of -30 with a maxTurn of 1 aims for a lean of
    // -15; a standing bike does not lean.
    const float speedFactor = Clamp01(speed / 100);
    MotorRotation =
        engine::LerpAngle(MotorRotation, steer2 * bikeSetting.maxTurn * speedFactor, dt * 5);

    if (GameObject* bar = bikeSetting.bikeSteer.get()) {
        const float angle = wheels[0].collider ? wheels[0].collider->steer_angle : 0.0f;
        bar->transform().SetLocalRotation(SteerRotation * Quat::AngleAxis(angle, Vec3::Up()));
    }

    GameObject* body = bikeSetting.MainBody.get();
    // While crashed, the root gets no MoveRotation from here, so physics decides how it lies, and
    // the main body is lined up with it.
    if (crash) {
        if (body)
            body->transform().SetLocalRotation(Quat::Identity());
        Wheelie = 0;
        return;
    }

    engine::Transform& root = transform();
    const float roll = root.rotation().EulerZ();
    // Picks the nearer of upright and upside down as the roll to hold: a roll of 20 is turned to
    // 0, one of 200 to 180, so an overturned bike stays over.
    flipRotate = roll > 90 && roll < 270 ? 180.0f : 0.0f;
    Wheelie =
        NextWheelie(Wheelie, shifting, speed, dt, bikeSetting.speedWheelie, bikeSetting.maxWheelie);

    const float localRoll = root.local_rotation().EulerZ();
    const float lean = isAIControlled ? 1.1f : 1.0f;
    // Lean and wheelie go to the main body alone, while deltaRotation2 levels the rigid body. With
    // no roll, a MotorRotation of -15 shows as -15, or as -16.5 on an AI-controlled bike.
    deltaRotation1 = Quat::Euler(-Wheelie, 0, flipRotate - localRoll + MotorRotation * lean);
    deltaRotation2 = Quat::Euler(0, 0, flipRotate - localRoll);

    if (engine::Rigidbody* rb = myRigidbody.get()) {
        const Vec3 turn = root.up() * (1.5f * speedFactor * steer);
        rb->MoveRotation(root.rotation() * deltaRotation2 * Quat::Euler(turn));
    }
    if (body)
        body->transform().SetLocalRotation(deltaRotation1);
}

void BikeControl::ResetBike() {
    engine::Rigidbody* rb = myRigidbody.get();
    if (!rb || rb->is_kinematic || !bikeSetting.autoReset || !(speed < 5))
        return;
    engine::Transform& root = transform();
    const Vec3 euler = root.euler_angles();
    // Euler roll runs from 0 to 360, so this means tipped by more than 60 degrees to either side.
    // The early returns leave resetTime alone, so short spells add up towards the 2 s.
    if (!(euler.z > 60 && euler.z < 300))
        return;
    resetTime += world().time().delta();
    if (resetTime > 2) {
        const Quat upright = Quat::Euler(0, euler.y, 0);
        root.SetPositionAndRotation(UprightPosition(upright, 3), upright);
        resetTime = 0;
        // The air timer lives in the bike's In_Air_Controls, which vehicle/ does not include.
        game_object().SendMessage("ResetAirTimer");
    }
}

Vec3 BikeControl::UprightPosition(Quat upright, float lift) {
    engine::Transform& root = transform();
    engine::Rigidbody* rb = myRigidbody.get();
    if (!rb)
        return root.position() + Vec3(0, lift, 0);
    // Turned about its root, a bike lying against a wall swings its hull into the wall; turned
    // about its centre, the hull stays where the fall left it, outside.
    const Vec3 centre = rb->world_center_of_mass() + Vec3(0, lift, 0);
    const Vec3 local = rb->center_of_mass();
    // Solves position + upright * local = centre. With the centre of mass 0.6 m below the root and
    // the lifted centre at 1.3 m, the root goes to 1.9 m.
    Vec3 position = centre - upright * local;
    auto* physics = world().Get<engine::PhysicsWorld>();
    if (!physics || !wheels[0].collider || !wheels[1].collider)
        return position;
    // Reach of the upright bike from its centre: wheel to wheel, and the handlebar's half width.
    constexpr float kHalfWidth = 0.45f, kMargin = 0.1f;
    const float radius = bikeWheels.setting.Radius;
    const float front = wheels[0].collider->transform().local_position().z + radius - local.z;
    const float back = local.z - wheels[1].collider->transform().local_position().z + radius;
    const Vec3 forward = upright * Vec3::Forward(), right = upright * Vec3::Right();
    const std::pair<Vec3, float> reaches[] = {
        {forward, front}, {-forward, back}, {right, kHalfWidth}, {-right, kHalfWidth}};
    // The rays start inside the bike, so the layer of its root is left out to keep them from
    // ending on its own hull.
    const engine::LayerMask others = engine::kAllLayers & ~engine::MaskOf(game_object().layer);
    for (const auto& [direction, reach] : reaches) {
        engine::RaycastHit hit;
        // Things with a rigid body do not count as walls. A reach of 1.1 m plus the margin and a
        // wall at 0.9 m move the bike back by 0.3 m. The rays share one starting point, so hits on
        // opposite sides offset each other.
        if (physics->Raycast(centre, direction, reach + kMargin, hit, others) && !hit.rigidbody)
            position -= direction * (reach + kMargin - hit.distance);
    }
    return position;
}

void BikeControl::OnCollisionEnter(const engine::Collision&) {
    if (IsAIBike())
        return;
    if (engine::AudioSource* s = bikeSounds.lowCrash.get())
        s->Play();
}

// --- Copies ---

void BikeControl::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(bikeWheels.wheels.wheelFront);
    remap.Apply(bikeWheels.wheels.wheelBack);
    remap.Apply(bikeWheels.wheels.AxleFront);
    remap.Apply(bikeWheels.wheels.AxleBack);
    for (auto& l : bikeLights.brakeLights) remap.Apply(l);
    remap.Apply(Sound);
    remap.Apply(bikeSounds.IdleEngine);
    remap.Apply(bikeSounds.LowEngine);
    remap.Apply(bikeSounds.HighEngine);
    remap.Apply(bikeSounds.lowCrash);
    remap.Apply(bikeSounds.nitro);
    remap.Apply(bikeSounds.switchGear);
    remap.Apply(bikeParticles.brakeParticleTemplate);
    remap.Apply(bikeParticles.shiftParticle1);
    remap.Apply(bikeParticles.shiftParticle2);
    for (auto& p : Particle) remap.Apply(p);
    for (auto& w : wheelco) remap.Apply(w);
    remap.Apply(bikeSetting.bikerMan);
    for (auto& v : bikeSetting.cameraSwitchView) remap.Apply(v);
    remap.Apply(bikeSetting.CameraPanner);
    remap.Apply(bikeSetting.MainBody);
    remap.Apply(bikeSetting.bikeSteer);
    remap.Apply(myRigidbody);
    for (WheelComponent& w : wheels) {
        remap.Apply(w.wheel);
        remap.Apply(w.axle);
        remap.Apply(w.collider);
        // A collider outside the copied bike is not this bike's: build new ones at set-up.
        if (w.collider && !w.collider->game_object().transform().IsChildOf(game_object()))
            w.collider.reset();
    }
}

bool BikeControl::CallOperation(std::string_view name) {
    // Callers send these strings, so renaming a method must leave its string as it is.
    static constexpr engine::Operation<BikeControl> kOperations[] = {
        {"ShiftUp", &BikeControl::ShiftUp},
        {"ShiftDown", &BikeControl::ShiftDown},
    };
    return engine::CallFromTable(*this, kOperations, name);
}

}  // namespace vehicle
