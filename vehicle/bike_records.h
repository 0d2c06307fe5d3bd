#pragma once
// Plain records a bike is built from: its wheel nodes and sizes, lights, sounds, effect emitters,
// the surface table, and the per-wheel runtime record. Every field has the default a bike gets
// when its template sets nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace engine {
class AudioClip;
class AudioSource;
class Light;
class ParticleEmitter;
class WheelCollider;
}  // namespace engine

namespace vehicle {

/// Where a rider-driven bike reads its input from. There is no value 0.
enum class ControlMode : int32_t {
    simple = 1,  ///< keyboard and input axes
    touch = 2,   ///< on-screen buttons written by the follow camera
};

/// The visual wheel nodes and the axle nodes that carry them.
struct ConnectWheel {
    /// Visual front wheel; required.
    engine::Ref<engine::GameObject> wheelFront;
    /// Visual back wheel; required.
    engine::Ref<engine::GameObject> wheelBack;
    /// Axle carrying the front wheel; moved by the suspension.
    engine::Ref<engine::GameObject> AxleFront;
    /// Axle carrying the back wheel; moved by the suspension.
    engine::Ref<engine::GameObject> AxleBack;
};

/// Wheel dimensions shared by both wheels.
struct WheelSetting {
    /// Wheel radius, m.
    float Radius = 0.3f;
    /// Wheel mass, kg; sets the wheels' spin inertia, so a heavy wheel makes a sluggish bike.
    float Weight = 20;
    /// Suspension travel, m.
    float Distance = 0.2f;
};

/// Wheel nodes and wheel dimensions.
struct BikeWheels {
    ConnectWheel wheels;
    WheelSetting setting;
};

/// Brake lights; may be empty.
struct BikeLights {
    std::vector<engine::Ref<engine::Light>> brakeLights;
};

/// The bike's audio sources; each may be empty (that sound is skipped).
struct BikeSounds {
    /// Looping engine layers; they play from the start, the drive pass only sets volume and pitch.
    engine::Ref<engine::AudioSource> IdleEngine;
    engine::Ref<engine::AudioSource> LowEngine;
    engine::Ref<engine::AudioSource> HighEngine;
    /// Impact of the body on anything.
    engine::Ref<engine::AudioSource> lowCrash;
    /// Boost loop.
    engine::Ref<engine::AudioSource> nitro;
    /// Gear change.
    engine::Ref<engine::AudioSource> switchGear;
};

/// Effect templates and emitters.
struct BikeParticles {
    /// Object cloned once per wheel for surface dust (it carries a particle emitter); may be
    /// empty, then there are no surface effects.
    engine::Ref<engine::GameObject> brakeParticleTemplate;
    /// Nitro exhaust emitters; may be empty.
    engine::Ref<engine::ParticleEmitter> shiftParticle1;
    engine::Ref<engine::ParticleEmitter> shiftParticle2;
};

/// One surface type, matched by the tag of the collider under a wheel.
struct HitGround {
    std::string tag = "street";
    /// This surface raises dust and a rolling sound at speed.
    bool grounded = false;
    /// Skid and rolling clips; may be null (the source then stays silent).
    std::shared_ptr<const engine::AudioClip> brakeSound;
    std::shared_ptr<const engine::AudioClip> groundSound;
    /// Colour of the dust, RGBA.
    engine::Color brakeColor = engine::Color::White();
};

/// Runtime record of one wheel, built at set-up; index 0 front, 1 back.
struct WheelComponent {
    /// Visual wheel node.
    engine::Ref<engine::GameObject> wheel;
    /// Axle node; its local position follows the suspension.
    engine::Ref<engine::GameObject> axle;
    /// The physics wheel created for it.
    engine::Ref<engine::WheelCollider> collider;
    /// The axle's local position at set-up; its y is the suspension rest height.
    engine::Vec3 startPos;
    /// Visual spin angle, degrees 0 … 360.
    float rotation = 0;
    /// Steer angle at full input, degrees.
    float maxSteer = 0;
    /// Driven by the engine.
    bool drive = false;
};

}  // namespace vehicle
