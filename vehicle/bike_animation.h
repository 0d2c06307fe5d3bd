#pragma once
// The rider on a bike: feeds the rider's animator from the drive controller, holds hands and
// feet on the handlebar and pegs by IK, and throws the rider off as a ragdoll when the bike runs
// into something fast; after a rest the rider is put back and the bike set upright.
// Sits on a child object of the bike.

#include <string_view>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/layers.h"
#include "engine/math.h"

namespace engine {
class Animator;
class AudioSource;
class Rigidbody;
}  // namespace engine

namespace vehicle {

class BikeControl;

/// Inverse-kinematics targets of the rider's hands and feet; each may be empty.
struct IKPointsClass {
    engine::Ref<engine::GameObject> rightHand;
    engine::Ref<engine::GameObject> leftHand;
    engine::Ref<engine::GameObject> rightFoot;
    engine::Ref<engine::GameObject> leftFoot;
};

class BikeAnimation : public engine::Cloneable<BikeAnimation> {
public:
    /// Root tag of the route network; it never throws the rider off.
    static constexpr std::string_view kRouteTag = "Zel_Mesh";
    /// Length of the crash probe, m.
    static constexpr float kProbeLength = 2;
    /// Upward push (N, one frame) that rights the bike after a fall.
    static constexpr float kRecoveryForce = 10000;
    /// Height a fallen bike is lifted by as it is set upright, m.
    static constexpr float kRecoveryLift = 1;

    /// The rider's animator; found on `player` at creation.
    engine::Ref<engine::Animator> animator;
    /// Hands and feet follow `IKPoints`.
    bool ikActive = false;
    /// Seconds the rider stays down after a crash.
    float RestTime = 5;
    /// Bike `speed` above which an obstacle ahead throws the rider off.
    float MinCrashSpeed = 100;
    /// Inverse-kinematics target nodes.
    IKPointsClass IKPoints;
    /// The bike root (drive controller and rigid body); required.
    engine::Ref<engine::GameObject> myBike;
    /// The rider figure's root (animator and ragdoll bodies); required.
    engine::Ref<engine::GameObject> player;
    /// Origin of the crash probe at the front of the bike; without it there is no probe.
    engine::Ref<engine::GameObject> eventPoint;
    /// Played when the rider falls; may be empty.
    engine::Ref<engine::AudioSource> crashSound;
    /// The bike's rigid body; found at creation.
    engine::Ref<engine::Rigidbody> bikeRigidbody;
    /// The bike's drive controller; found at creation.
    engine::Ref<BikeControl> BikeScript;
    /// The rider's rest local pose, captured at creation.
    engine::Vec3 myPosition;
    engine::Vec3 myScale = engine::Vec3::One();
    engine::Quat myRotation;
    /// Crash countdown, s; 0 while riding normally.
    float timer = 0;
    /// Steering fed to the animator, −1 … 1.
    float steer = 0;
    /// Signed speed fed to the animator (drive controller units).
    float speed = 0;
    /// Ground-contact hold time.
    float groundedTime = 0;
    /// Throttle fed to the animator.
    float accel = 0;
    /// Steering remembered in reverse.
    float reve_steer = 0;
    /// Ground contact fed to the animator.
    bool grounded = true;
    /// Layers the crash probe can hit.
    engine::LayerMask bikeCrashLayer = engine::kAllLayers;

    /// Lean forward (throttle held).
    void SetTriggerPointer();
    /// Sit up again.
    void ReSetTriggerPointer();
    /// Brake pose: fires "Brake" and holds "Brakebool".
    void SetTriggerPointerForBrake();
    /// Brake released: clears "Brake" and "Brakebool".
    void ResetTriggerPointerForBrake();
    /// `active` true turns the ragdoll on: the rider's bodies go dynamic and its colliders on.
    void DisableRagdoll(bool active);
    /// The rider is down (between the crash and the recovery).
    bool crashed() const { return timer > 0; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "BikeAnimation"; }

private:
    bool ProbeHitsObstacle() const;
    void Crash();
    /// The thrown rider's bodies and the bike pass through each other, or collide again.
    void IgnoreBike(bool ignore);
    void Recover();
    void FeedAnimator(float dt);
    void ReadKeyboard();
    void OnRiderIK(engine::Animator& a);
    bool ragdoll_on_ = false;
    bool ragdoll_known_ = false;
};

}  // namespace vehicle
