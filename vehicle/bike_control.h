#pragma once
// The drive controller of one motorbike, the rider's and every AI rider's alike. It sits on the
// bike's root object next to its rigid body, creates the two wheel colliders at set-up and turns
// touch, keyboard or AI input into wheel torques every physics step (bike_drive.cpp). Other
// components talk to it through its plain fields.

#include <array>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "vehicle/bike_records.h"
#include "vehicle/bike_setting.h"
#include "vehicle/efficiency_table.h"
#include "vehicle/engine_sound_mix.h"

namespace engine {
class Rigidbody;
class WheelCollider;
struct WheelHit;
}  // namespace engine
namespace races {
class Checkpoint_Resetter;
}  // namespace races
namespace services {
class Game_Settings;
}  // namespace services

namespace vehicle {

class BikeControl : public engine::Cloneable<BikeControl> {
public:
    /// Scene tag of AI riders' bikes; they make no sound.
    static constexpr std::string_view kAITag = "AI_Bike";
    /// Sound-effects volume 0 … 1 every bike's sounds are scaled by; the settings write it, 1 until
    /// then.
    static inline float soundVolume = 1;

    /// Input source while `activeControl`; set to touch at set-up.
    ControlMode controlMode = ControlMode::simple;
    /// The rider's input is live; the race manager, bike selection and AI race set it.
    bool activeControl = false;
    /// Driven by the AI rider controller, which writes `accel` and `steer`.
    bool isAIControlled = false;
    /// The race manager owning this bike; not used here; may be empty.
    engine::Ref<races::Checkpoint_Resetter> theCR;
    /// Wheel nodes and sizes; the nodes are required for set-up.
    BikeWheels bikeWheels;
    /// Brake lights.
    BikeLights bikeLights;
    /// Parent object of the bike's audio sources (the sound manager collects them); may be empty.
    engine::Ref<engine::GameObject> Sound;
    /// The settings object; the live sound volume reaches this bike through `soundVolume`.
    engine::Ref<services::Game_Settings> theGS;
    /// Audio sources.
    BikeSounds bikeSounds;
    /// Effect templates and emitters.
    BikeParticles bikeParticles;
    /// Surface-effect clone per wheel index, made on first ground contact (0 and 1 are used).
    std::array<engine::Ref<engine::GameObject>, 4> Particle;
    /// Wheel-collider objects made at set-up, front first; the garage changes their suspension.
    std::vector<engine::Ref<engine::GameObject>> wheelco;
    /// Seconds spent lying on the side at low speed; not cleared when the bike rights itself.
    float resetTime = 0;
    /// Tuning values.
    BikeSetting bikeSetting;
    /// Rest local rotation of the handlebar node, captured at set-up.
    engine::Quat SteerRotation;
    /// Read by cameras, HUD and drift rewards; nothing sets it during play.
    bool driftingNow = false;
    /// The back wheel touched the ground in the last physics step.
    bool grounded = true;
    /// Body lean, degrees.
    float MotorRotation = 0;
    /// The rider has fallen off; set and cleared by the rider animation.
    bool crash = false;
    /// Nitro reserve.
    float NoS = 100;
    /// Nitro ceiling for regeneration.
    float maxNOS = 100;
    /// Nitro spent per second per wheel pass while boosting.
    float NoSConsumption = 25;
    /// Seconds since the boost was last used (advanced once per wheel pass).
    float NoSRegenerateTime = 10;
    /// Seconds after a boost before the reserve starts filling again.
    static constexpr float kNoSRegenerateDelay = 3;
    /// Steering input, −1 (left) … +1 (right).
    float steer = 0;
    /// Hand brake held.
    bool brake = false;
    /// Rear grip divisor: 1 full grip, larger means less; the template normally sets 1.
    float slip = 0;
    /// In the reverse state.
    bool Backward = false;
    /// Smoothed handlebar angle, degrees.
    float steer2 = 0;
    /// Throttle −1 (brake/reverse) … +1.
    float accel = 0;
    /// The boost is armed.
    bool shifmotor = false;
    /// Engine torque base of this step, N·m.
    float curTorque = 100;
    /// Boost charge 0 … 100.
    float powerShift = 100;
    /// Boost button held.
    bool shift = false;
    /// Roll reference: 0 upright, 180 inverted, degrees.
    float flipRotate = 0;
    /// Body speed in m/s × 3.2.
    float speed = 0;
    /// Speed over the ground while the rider is on the bike, in the same unit: the velocity along
    /// the road under a grounded wheel, or its level part in the air; 0 while crashed. What the
    /// speedometer and the ride report show: no falls, bounces or wheel spin in it.
    float groundSpeed = 0;
    /// Torque factor by RPM cell.
    EfficiencyTable efficiencyTable = kDefaultEfficiencyTable;
    /// RPM width of one table cell.
    float efficiencyTableStep = 250;
    /// Level time (s) before which no gear change is accepted.
    float shiftDelay = 0;
    /// Engine sound pitch, and its value in the previous physics step.
    float Pitch = 0;
    float PitchDelay = 0;
    /// Seconds-like countdown after a gear change while the engine sound does not rise.
    float shiftTime = 0;
    /// Index into `bikeSetting.gears`; 0 is the reverse/neutral gear.
    int currentGear = 0;
    /// In gear 0: true neutral, false reverse.
    bool NeutralGear = true;
    /// Engine RPM, and the RPM the throttle asks for.
    float motorRPM = 0;
    float wantedRPM = 0;
    /// Wheel spin angle held while braking, degrees.
    float w_rotate = 0;
    /// The bike's rigid body, found at set-up; required for riding.
    engine::Ref<engine::Rigidbody> myRigidbody;
    /// The boost is active this step.
    bool shifting = false;
    /// Wheelie pitch, degrees 0 … maxWheelie.
    float Wheelie = 0;
    /// Local rotation of the visual main body, and the roll correction of the rigid body.
    engine::Quat deltaRotation1;
    engine::Quat deltaRotation2;
    /// Touch throttle button (0 … 1) and brake/reverse button (negative while pressed).
    float accelFwd = 0;
    float accelBack = 0;
    /// Touch steering target, −1 … 1.
    float steerAmount = 0;
    /// Runtime wheel records, 0 front, 1 back; built at set-up.
    std::array<WheelComponent, 2> wheels;

    /// One gear up, unless within the shift delay or already in the top gear.
    void ShiftUp();
    /// One gear down, unless within the shift delay or already in reverse.
    void ShiftDown();
    /// Creates one wheel collider object under the bike root at the visual wheel.
    WheelComponent SetWheelComponent(engine::GameObject& wheel, engine::GameObject& axle,
                                     bool drive, float maxSteer);
    /// The automatic upright reset; runs every frame.
    void ResetBike();
    /// Where the root goes when the bike is set upright as `upright` and lifted by `lift`: turned
    /// about its centre of mass, which stays where the fall left it, and moved clear of any wall
    /// the upright bike would reach into.
    engine::Vec3 UprightPosition(engine::Quat upright, float lift);
    /// The sound volume applied to this bike's sources, 0 … 1.
    float SoundVolume() const;
    /// Tagged "AI_Bike": no sounds.
    bool IsAIBike() const;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void RemapRefs(const engine::RefRemap& remap) override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "BikeControl"; }

    /// The engine layers' volumes before the sound volume is applied.
    const EngineSoundMix& engine_mix() const { return engine_mix_; }

private:
    // Drive pass steps (bike_drive.cpp), in the order they run.
    void ReadInput();
    void UpdateBrakeLights();
    void AutomaticGearbox();
    void ReverseState();
    void BrakeAndGrip(int i, engine::WheelCollider& collider);
    void Boost(float dt, bool ai);
    void BoostPush(engine::Rigidbody& rb);
    void UpdateGroundSpeed(const engine::Rigidbody& rb);
    void GroundContact(int i, engine::WheelCollider& collider, float dt, bool ai);
    void SurfaceEffects(int i, const engine::WheelHit& hit, float dt, bool ai);
    void EngineSound();
    void PlayGearSound();

    EngineSoundMix engine_mix_;
    bool engine_mix_set_ = false;
    // Centre of mass the drive pass asks for this step; handed to the body once, at the end.
    engine::Vec3 wanted_centre_;
    bool set_up_ = false;
};

}  // namespace vehicle
