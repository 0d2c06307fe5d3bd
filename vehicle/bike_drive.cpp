// The drive pass of BikeControl: runs every physics step, before the physics world steps.

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/light.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/world.h"
#include "vehicle/bike_control.h"
#include "vehicle/drive_rules.h"

namespace vehicle {

using engine::Clamp;
using engine::GameObject;
using engine::Lerp;
using engine::MoveTowards;
using engine::Vec3;

namespace {

// The wheel loop in FixedUpdate visits these indexes in this order, and some results depend on the
// back wheel coming last: fields shared by both wheels, such as `grounded`, keep what its pass
// wrote.
constexpr int kFront = 0;
constexpr int kBack = 1;
// Rear grip divisor never reaches 0, whatever a template sets.
constexpr float kMinSlip = 1e-3f;

void SetSkidMarks(GameObject& holder, bool on) {
    // The skid-mark drawer on a wheel-collider object, when a bike template adds one.
    if (auto* marks = holder.GetComponent<engine::TrailRenderer>())
        marks->emitting = on;
}

}  // namespace

// One step runs in a fixed order: speed and input first, then gear and reverse state, then a pass
// per wheel for brakes, grip, boost and ground contact. Torque comes after the loop because it
// needs the RPM gathered from both wheels. `curTorque`, `slip` and `wantedRPM` carry results
// between these stages.
void BikeControl::FixedUpdate() {
    engine::Rigidbody* rb = myRigidbody.get();
    // The helpers below dereference the body and both wheel colliders without checking again.
    // Visual wheels and axles may be missing and are tested where they are used.
    if (!set_up_ || !rb || !wheels[kFront].collider || !wheels[kBack].collider)
        return;
    const float dt = world().time().delta();
    const bool ai = IsAIBike();
    const auto& gears = bikeSetting.gears;
    // The gear indexes the ratio list unchecked further down, so it is brought into range before
    // anything reads it.
    currentGear = Clamp(currentGear, 0, static_cast<int>(gears.size()) - 1);

    // This is the length of the whole velocity, so it is never negative and includes falling: 10
    // m/s in any direction gives 32.
    speed = rb->velocity().Length() * 3.2f;
    rb->constraints = crash ? engine::kFreezeNone : engine::kFreezeRotationZ;
    // A wreck keeps the riding centre, inside the hull. The root lies above the hull: a wreck
    // with its mass there would hang under the road like a pendulum and swing its hull through.
    wanted_centre_ = bikeSetting.shiftCentre;

    ReadInput();
    UpdateBrakeLights();
    if (bikeSetting.automaticGear)
        AutomaticGearbox();
    ReverseState();
    // Each step moves a tenth of the way towards 5500 × `accel`. From 0 at full throttle it goes
    // 550, 1045, 1490 and so on. It must follow ReverseState, which may flip the sign of `accel`.
    wantedRPM = 0.1f * (5500 * accel) + 0.9f * wantedRPM;

    float rpmSum = 0;
    int driven = 0;
    for (int i = 0; i < 2; ++i) {
        WheelComponent& w = wheels[i];
        engine::WheelCollider& collider = *w.collider;
        if (w.drive) {
            // In neutral, or held on the hand brake in gear 0 or 1, the wheels say nothing useful
            // about the engine, so the throttle stands in for wheel RPM and the engine can still
            // rev.
            if (NeutralGear)
                rpmSum += 2 * bikeSetting.idleRPM * accel;
            else if (brake && currentGear <= 1)
                rpmSum += accel * bikeSetting.idleRPM;
            else
                rpmSum += collider.rpm();
            ++driven;
        }
        SwapWheelCollider(w, collider);

        BrakeAndGrip(i, collider);
        if (i == kBack) {
            // Dividing by `slip` loosens the rear tyre, and the halved divisor leaves sideways
            // grip at twice the forward value. With stiffness 1 and slip 2, forward is 0.5 and
            // sideways is 1.
            const float s = slip > kMinSlip ? slip : kMinSlip;
            collider.forward_friction.stiffness = bikeSetting.stiffness / s;
            collider.sideways_friction.stiffness = bikeSetting.stiffness / (s * 0.5f);
        }
        // This runs once per wheel, so its rates per second double: with the default consumption
        // of 25, boosting costs 50 nitro a second.
        Boost(dt, ai);
        // Set after Boost, so the front pass still uses the previous step's factor. The back pass
        // then recomputes `curTorque` with the new one, and that is the value the engine torque
        // uses.
        bikeSetting.temp_multiplier_speed =
            Backward || accelBack < -0.1f ? 1.0f : bikeSetting.multiplier_speed;

        // RPM × 360 / 60 is degrees per second: 500 RPM over a 0.02 s step turns the wheel by 60
        // degrees.
        w.rotation = engine::Repeat(w.rotation + dt * collider.rpm() * 360 / 60, 360);
        if (w.wheel)
            w.wheel->transform().SetLocalRotation(engine::Quat::Euler(w.rotation, 0, 0));

        GroundContact(i, collider, dt, ai);
    }

    if (driven > 1)
        rpmSum /= static_cast<float>(driven);
    // The sign of the ratio carries through to the torque, so a negative ratio in gear 0 drives
    // the bike backwards on positive throttle.
    const float ratio = gears[currentGear];
    motorRPM = NextMotorRPM(motorRPM, rpmSum, ratio);
    const int cell = EfficiencyCell(motorRPM, efficiencyTableStep);
    const float newTorque = curTorque * ratio * efficiencyTable[cell];

    DriveAndSteer(newTorque);

    BoostPush(*rb);
    UpdateGroundSpeed(*rb);

    // Applied after the wheel loop, since GroundContact may have replaced the riding centre with
    // the one for flight.
    if (!rb->center_of_mass_set() || !(rb->center_of_mass() == wanted_centre_))
        rb->SetCenterOfMass(wanted_centre_);
    if (!ai)
        EngineSound();
}

// A wreck's wheels collide as solids; a ridden one meets the road only through its wheel collider.
void BikeControl::SwapWheelCollider(WheelComponent& w, engine::WheelCollider& collider) {
    engine::Collider* own = w.wheel ? w.wheel->GetComponent<engine::Collider>() : nullptr;
    if (crash) {
        if (own)
            own->SetEnabled(true);
    } else {
        collider.SetEnabled(true);
        if (own)
            own->SetEnabled(false);
    }
}

void BikeControl::DriveAndSteer(float newTorque) {
    for (WheelComponent& w : wheels) {
        engine::WheelCollider& collider = *w.collider;
        if (w.drive) {
            // With the rider off, no hand holds the throttle.
            if (std::fabs(collider.rpm()) > std::fabs(wantedRPM) || brake || accel == 0 ||
                NeutralGear || crash) {
                collider.motor_torque = 0;
            } else if (BelowSpeedLimit(speed, currentGear, bikeSetting.LimitForwardSpeed,
                                       bikeSetting.LimitBackwardSpeed)) {
                // Nine tenths of the last torque is carried over, so it builds up: a steady 100
                // gives 100, 190, 271 and approaches 1000, ten times the input.
                collider.motor_torque = newTorque + 0.9f * collider.motor_torque;
            } else {
                collider.motor_torque = 0;
                // Must come after BrakeAndGrip, which sets this wheel's brake torque earlier in
                // the step and would overwrite the limiter.
                collider.brake_torque = kLimiterBrake;
            }
        }
        collider.steer_angle = SteerAngle(steer, w.maxSteer, speed, bikeSetting.maxSteerAngle);
    }
}

void BikeControl::ReadInput() {
    if (activeControl && controlMode == ControlMode::touch) {
        // The throttle button wins when both are pressed. This branch leaves `brake` and `shift`
        // as they are.
        accel = accelFwd != 0 ? accelFwd : accelBack;
        // The limit is per physics step, so going from centre to full lock takes 15 steps here,
        // against 10 with the keyboard.
        steer = MoveTowards(steer, steerAmount, 0.07f);
    } else if (activeControl) {
        const engine::Input& input = world().input();
        accel = 0;
        shift = false;
        brake = false;
        if (crash) {
            steer = 0;
        } else {
            steer = MoveTowards(steer, input.GetAxis("Horizontal"), 0.1f);
            accel = input.GetAxis("Vertical");
            brake = input.GetButton("Jump");
            shift = input.GetKey(engine::Key::kLeftShift) || input.GetKey(engine::Key::kRightShift);
        }
    } else if (!isAIControlled) {
        accel = 0;
        steer = 0;
        shift = false;
        brake = false;
    }
}

void BikeControl::UpdateBrakeLights() {
    for (auto& ref : bikeLights.brakeLights)
        if (engine::Light* light = ref.get())
            light->intensity = NextBrakeLight(light->intensity, accel, speed);
}

// Runs before ReverseState, so `accel` still has the sign the rider gave it: negative means
// pulling back, even in reverse. RPM alone never shifts below gear 1; entering gear 0 takes a pull
// back at a speed under 1.
void BikeControl::AutomaticGearbox() {
    if (currentGear == 1 && accel < 0) {
        if (speed < 1)
            ShiftDown();
    } else if (currentGear == 0 && accel > 0) {
        // Pushing forward while rolling back at 5 or more does not change gear yet. ReverseState
        // turns the push into negative throttle, which brakes until this shift is allowed.
        if (speed < 5)
            ShiftUp();
    } else if (motorRPM > bikeSetting.shiftUpRPM && accel > 0 && speed > 10 && !brake) {
        ShiftUp();
    } else if (motorRPM < bikeSetting.shiftDownRPM && currentGear >= 2) {
        ShiftDown();
    }
}

void BikeControl::ReverseState() {
    if (speed < 1)
        Backward = true;
    if (currentGear == 0 && Backward) {
        // Pulling back becomes throttle that the negative reverse ratio turns backwards.
        if (speed < -10 * bikeSetting.gears[0])
            accel = -accel;
    } else {
        Backward = false;
    }
}

// `slip` is shared, so each wheel's call eases it again. Throttle with the hand brake held moves
// it towards `slipBrake`, which sets up a slide; the other cases bring it back to 1, far more
// slowly when braking above speed 1.
void BikeControl::BrakeAndGrip(int i, engine::WheelCollider& collider) {
    WheelComponent& w = wheels[i];
    const bool back = i == kBack;
    if (!brake && accel >= 0) {
        collider.brake_torque = IdleBrakeTorque(accel, speed);
        slip = Lerp(slip, 1, 0.02f);
        w_rotate = w.rotation;
        return;
    }
    if (accel < 0) {
        slip = Lerp(slip, 1, speed > 1 ? 0.002f : 0.02f);
    } else if (back && accel > 0) {
        slip = Lerp(slip, bikeSetting.slipBrake, accel * 0.01f);
    } else if (back) {
        slip = Lerp(slip, 1, 0.02f);
    } else {
        return;  // hand brake on the front wheel without reverse throttle: untouched
    }
    wantedRPM = 0;
    collider.brake_torque = bikeSetting.brakePower;
    // Restarts from the same held angle each step, so the drawn wheel looks locked instead of
    // spinning on. One angle serves both wheels.
    w.rotation = w_rotate;
}

// Two stores limit the boost. With both full and default values, nitro runs out after about 2
// seconds, when `powerShift` has dropped only to about 60. If `powerShift` does reach 0, the boost
// is disarmed until the charge is above 20 again.
void BikeControl::Boost(float dt, bool ai) {
    engine::AudioSource* nitro = bikeSounds.nitro.get();
    engine::ParticleEmitter* flames[] = {bikeParticles.shiftParticle1.get(),
                                         bikeParticles.shiftParticle2.get()};
    if (shift && currentGear >= 2 && speed > 50 && shifmotor && NoS > 0.5f) {
        shifting = true;
        if (powerShift == 0)
            shifmotor = false;
        powerShift = MoveTowards(powerShift, 0, dt * 10);
        if (!ai && nitro) {
            nitro->volume = Lerp(nitro->volume, SoundVolume(), dt * 10);
            if (!nitro->is_playing())
                nitro->Play();
        }
        NoS -= NoSConsumption * dt;
        NoSRegenerateTime = 0;
        curTorque = powerShift > 0 ? bikeSetting.shiftPower * bikeSetting.temp_multiplier_speed
                                   : bikeSetting.bikePower;
        for (auto* e : flames)
            if (e)
                e->emission_rate = Lerp(e->emission_rate, powerShift > 0 ? 50.0f : 0.0f, dt * 10);
        return;
    }
    shifting = false;
    if (powerShift > 20)
        shifmotor = true;
    // The timer also advances once per wheel, so the delay of 3 passes in 1.5 seconds of play.
    if (NoS < maxNOS && NoSRegenerateTime > kNoSRegenerateDelay)
        NoS += (NoSConsumption / 1.5f) * dt;
    NoSRegenerateTime += dt;
    if (!ai && nitro) {
        // MoveTowards lands exactly on 0, which the stop test below relies on; a Lerp would only
        // get close.
        nitro->volume = MoveTowards(nitro->volume, 0, 2 * dt);
        if (nitro->volume == 0)
            nitro->Stop();
    }
    powerShift = MoveTowards(powerShift, 100, dt * 5);
    curTorque = bikeSetting.bikePower * bikeSetting.temp_multiplier_speed;
    for (auto* e : flames)
        if (e)
            e->emission_rate = Lerp(e->emission_rate, 0, dt * 10);
}

void BikeControl::BoostPush(engine::Rigidbody& rb) {
    // The engine's torque alone already spins the back tyre past its grip in every gear, so the
    // boost's higher torque base would never reach the road. It lifts what the tyre is driving
    // with by the same ratio instead, pushed along the road through the centre of mass: not
    // through the tyre, and without a pitching moment that would loop the bike over backwards.
    const float base = bikeSetting.bikePower * bikeSetting.temp_multiplier_speed;
    if (!shifting || powerShift <= 0 || !(base > 0) || !(curTorque > base))
        return;
    engine::WheelHit hit;
    if (!wheels[kBack].collider->GetGroundHit(hit) || hit.forward_force <= 0)
        return;
    // With a base of 100 and a boosted torque of 150, half the tyre's own driving force is added.
    // The checks above rule out a zero base and a tyre that is not pushing forward.
    rb.AddForce(hit.forward_dir * (hit.forward_force * (curTorque / base - 1)));
}

void BikeControl::UpdateGroundSpeed(const engine::Rigidbody& rb) {
    if (crash) {
        groundSpeed = 0;
        return;
    }
    // Removing the part along the road normal leaves motion along the surface, slopes included.
    // Landing on flat road at 10 m/s forward and 3 m/s down reads 32. The back wheel's contact is
    // preferred.
    Vec3 v = rb.velocity();
    engine::WheelHit hit;
    if (wheels[kBack].collider->GetGroundHit(hit) || wheels[kFront].collider->GetGroundHit(hit))
        v -= hit.normal * Dot(v, hit.normal);
    else
        v.y = 0;
    groundSpeed = v.Length() * 3.2f;
}

void BikeControl::GroundContact(int i, engine::WheelCollider& collider, float dt, bool ai) {
    WheelComponent& w = wheels[i];
    GameObject* axle = w.axle.get();
    if (!axle)
        return;
    Vec3 p = axle->transform().local_position();
    engine::Rigidbody& rb = *myRigidbody;
    const float travel = bikeWheels.setting.Distance;
    GameObject& holder = collider.game_object();

    engine::WheelHit hit;
    // A front wheel up in a wheelie counts as airborne.
    const bool contact = collider.GetGroundHit(hit) && (i == kBack || Wheelie == 0);
    if (contact) {
        SurfaceEffects(i, hit, dt, ai);
        const Vec3 wheelPos =
            w.wheel ? w.wheel->transform().position() : axle->transform().position();
        // The bracketed distance is the wheel centre's height above the contact; what exceeds the
        // radius is a gap to close. With radius 0.3 and height 0.35 the axle drops by 0.05, within
        // the suspension travel.
        p.y -= Dot(wheelPos - hit.point, transform().up()) - collider.radius;
        p.y = Clamp(p.y, w.startPos.y - travel, w.startPos.y + travel);
        rb.angular_drag = crash ? 0.0f : 10.0f;
        grounded = true;
        SetSkidMarks(holder, true);
    } else {
        grounded = false;
        SetSkidMarks(holder, false);
        if (GameObject* clone = Particle[i].get())
            if (auto* e = clone->GetComponentInChildren<engine::ParticleEmitter>())
                e->SetEmitting(false);
        p.y = w.startPos.y - travel;
        // A wreck on its side has no wheel on the ground but is not in flight: the flight shaping
        // would press it into the road at several g and move its mass out of the hull.
        if (!crash && !wheels[kFront].collider->is_grounded() &&
            !wheels[kBack].collider->is_grounded()) {
            wanted_centre_ = Vec3(0, 0.2f, 0);
            rb.angular_drag = 1;
            // Reached in both wheel passes when the bike is in the air, so the force is added
            // twice per step.
            rb.AddForce(Vec3(0, -bikeSetting.airDownForce, 0));
        }
    }
    axle->transform().SetLocalPosition(p);
}

void BikeControl::SurfaceEffects(int i, const engine::WheelHit& hit, float dt, bool ai) {
    GameObject* tmpl = bikeParticles.brakeParticleTemplate.get();
    WheelComponent& w = wheels[i];
    if (!tmpl || !w.wheel)
        return;
    if (!Particle[i]) {
        GameObject& clone = world().Instantiate(*tmpl, &game_object());
        clone.name = "WheelParticle";
        clone.SetActive(true);  // templates are usually kept hidden
        clone.transform().SetPositionAndRotation(w.wheel->transform().position(),
                                                 engine::Quat::Identity());
        auto& source = clone.AddComponent<engine::AudioSource>();
        source.loop = true;
        source.play_on_awake = false;
        Particle[i] = clone;
    }
    GameObject& clone = *Particle[i];
    auto* source = clone.GetComponent<engine::AudioSource>();
    auto* dust = clone.GetComponentInChildren<engine::ParticleEmitter>();
    if (!source)
        return;

    const float sv = SoundVolume();
    const float sideSlip = std::fabs(hit.sideways_slip);
    bool dusty = false;
    const engine::Collider* ground = hit.collider.get();
    // The search does not stop at a match, so if two entries share a tag the later one decides.
    for (const HitGround& h : bikeSetting.hitGround) {
        if (!ground || !ground->game_object().CompareTag(h.tag))
            continue;
        dusty = h.grounded;
        if ((brake || sideSlip > 0.25f) && speed > 1) {
            source->clip = h.brakeSound;
            if (!ai)
                source->volume = sv;
        } else if (source->clip != h.groundSound && !source->is_playing()) {
            source->clip = h.groundSound;
            if (!ai)
                source->volume = sv;
        }
        if (dust)
            dust->start_color = h.brakeColor;
    }

    if (dusty && speed > 5 && !brake) {
        if (dust)
            dust->SetEmitting(true);
        if (!ai)
            source->volume = sv * 0.5f;
        if (!source->is_playing())
            source->Play();
    } else if ((brake || sideSlip > 0.6f) && speed > 1) {
        // With the hand brake and no reverse throttle, just the back wheel skids; the front
        // wheel's effect is left as it was.
        if (accel < 0 || i == kBack) {
            if (!source->is_playing())
                source->Play();
            if (dust)
                dust->SetEmitting(true);
            // Skid volume grows with speed up to the sound volume: speed 30 gives 0.5, if the
            // setting allows that much.
            if (!ai)
                source->volume = Clamp(speed / 60, 0.0f, sv);
        }
    } else {
        if (dust)
            dust->SetEmitting(false);
        if (!ai)
            source->volume = Lerp(source->volume, 0, dt * 10);
    }
}

void BikeControl::EngineSound() {
    const float sv = SoundVolume();
    engine::AudioSource* idle = bikeSounds.IdleEngine.get();
    engine::AudioSource* low = bikeSounds.LowEngine.get();
    engine::AudioSource* high = bikeSounds.HighEngine.get();
    // With a limit of 200, speed 100 gives 1.02, and the cap of 1.5 is reached at 196.
    Pitch = Clamp(speed / bikeSetting.LimitForwardSpeed + 0.52f, 0.5f, 1.5f);
    shiftTime = MoveTowards(shiftTime, 0, 0.1f);

    const bool idleMix = Pitch == 1 || currentGear == 0;
    if (idleMix)
        engine_mix_.StepIdle();
    else
        engine_mix_.StepRiding(Pitch, (Pitch > PitchDelay || accel > 0) && shiftTime == 0);
    // The mix is kept unscaled and multiplied on output, so turning the sound volume to 0 and back
    // does not lose the layer levels.
    if (idle)
        idle->volume = engine_mix_.idle * sv;
    if (low)
        low->volume = engine_mix_.low * sv;
    if (high)
        high->volume = engine_mix_.high * sv;
    if (idleMix)
        return;
    if (high)
        high->pitch = Pitch;
    if (low)
        low->pitch = Pitch;
    // Stored last, because the test for rising pitch above needs the earlier value. Idle steps
    // return before this and leave it unchanged.
    PitchDelay = Pitch;
}

}  // namespace vehicle
