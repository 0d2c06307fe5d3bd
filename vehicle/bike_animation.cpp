/*
 * Runs the rider through two states, seated and thrown. Each frame Update counts down the crash
 * timer, casts the probe and calls Crash on a hit, then calls Recover if the timer is at 0; with
 * the animator enabled it also passes on the drive values and the keyboard state. The rider's
 * parent tells whether the figure is still seated, and BikeControl's crash flag, set by Crash and
 * cleared by Recover, stops the bike's own posing meanwhile. Hands and feet are placed separately,
 * in a hook the animator calls.
 */
#include "vehicle/bike_animation.h"

#include "engine/animation/animator.h"
#include "engine/animation/ragdoll.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/operation_table.h"
#include "engine/scene/world.h"
#include "vehicle/bike_control.h"

namespace vehicle {

using engine::Animator;
using engine::IKGoal;
using engine::Key;
using engine::Vec3;

void BikeAnimation::Awake() {
    if (!BikeScript && myBike)
        BikeScript = myBike->GetComponent<BikeControl>();
    if (!animator && player)
        animator = player->GetComponent<Animator>();
    if (engine::GameObject* rider = player.get()) {
        myPosition = rider->transform().local_position();
        myRotation = rider->transform().local_rotation();
        myScale = rider->transform().local_scale();
    }
    // The ragdoll starts switched on; the first Update with the timer at 0 switches it off through
    // Recover.
    DisableRagdoll(true);
    if (!bikeRigidbody && myBike)
        bikeRigidbody = myBike->GetComponent<engine::Rigidbody>();
    if (Animator* a = animator.get()) {
        // The hook holds a Ref and tests it, so a call after this component is gone does nothing.
        // OnDestroy removes the hook under the same owner.
        engine::Ref<BikeAnimation> self(this);
        a->AddIKHook(*this, [self](Animator& anim) {
            if (self)
                self->OnRiderIK(anim);
        });
    }
}

void BikeAnimation::OnDestroy() {
    if (Animator* a = animator.get())
        a->RemoveIKHooks(*this);
}

void BikeAnimation::DisableRagdoll(bool active) {
    engine::GameObject* rider = player.get();
    if (!rider)
        return;
    // Called every frame while riding; the rider's bodies only change when the state does.
    if (ragdoll_known_ && ragdoll_on_ == active)
        return;
    // The pose is taken as the ragdoll goes on and put back as it goes off.
    if (auto* ragdoll = rider->GetComponent<engine::Ragdoll>())
        ragdoll->SetActive(active);
    // Since ragdoll_on_ starts false, ragdoll_known_ is what lets a first call with false through.
    // A body added to the rider later keeps its own state until the next change.
    ragdoll_on_ = active;
    ragdoll_known_ = true;
    for (engine::Rigidbody* body : rider->GetComponentsInChildren<engine::Rigidbody>(true))
        body->is_kinematic = !active;
    for (engine::Collider* collider : rider->GetComponentsInChildren<engine::Collider>(true))
        collider->SetEnabled(active);
}

// Tells whether the probe sees something that should throw the rider. At the default threshold of
// 100, which is 31.25 m/s, a 0.02 s frame covers about 0.63 m, well inside the 2 m ray, so a wall
// is seen several frames before contact.
bool BikeAnimation::ProbeHitsObstacle() const {
    const BikeControl* bike = BikeScript.get();
    const engine::GameObject* probe = eventPoint.get();
    auto* physics = world().Get<engine::PhysicsWorld>();
    // Too slow to crash, the probe need not look: most of a ride casts no ray.
    if (!bike || !probe || !physics || !(bike->speed > MinCrashSpeed))
        return false;
    // Airborne the probe looks slightly down, at the landing.
    const engine::Transform& t = probe->transform();
    const Vec3 direction = bike->grounded ? t.forward() : t.TransformDirection({0, -0.25f, 1});
    engine::RaycastHit hit;
    if (!physics->Raycast(t.position(), direction, kProbeLength, hit, bikeCrashLayer))
        return false;
    const engine::Collider* collider = hit.collider.get();
    if (!collider)
        return false;
    const engine::GameObject& other = collider->game_object();
    // The route tag is looked up on the root, which exempts whatever hangs below it, while "first"
    // and "second" further down are looked up on the hit object itself.
    const engine::GameObject* root = other.transform().root();
    if (root->CompareTag(kRouteTag))
        return false;
    if (myBike && root == myBike->transform().root())
        return false;
    return !other.CompareTag("first") && !other.CompareTag("second");
}

void BikeAnimation::Crash() {
    engine::GameObject* rider = player.get();
    // Crash can run on several frames in a row while the probe still hits. The parent, gone after
    // the first call, keeps the sound and the launch to one per fall; later calls restart the rest
    // time.
    const bool still_seated = rider && rider->transform().parent();
    if (still_seated) {
        if (crashSound)
            crashSound->Play();
        // Off the bike: the ragdoll flies on its own, and the sound plays once per fall.
        rider->transform().SetParent(nullptr, true);
    }
    DisableRagdoll(true);
    IgnoreBike(true);
    // Comes after the switch to dynamic bodies, because a kinematic body is not driven by its
    // velocity. A repeated call skips this, or it would pull the tumbling rider back to the bike's
    // speed.
    if (still_seated && bikeRigidbody)
        for (engine::Rigidbody* body : rider->GetComponentsInChildren<engine::Rigidbody>(true))
            body->SetVelocity(bikeRigidbody->velocity());
    // An enabled animator would keep writing bone poses over the ragdoll.
    if (animator)
        animator->SetEnabled(false);
    BikeScript->crash = true;
    timer = RestTime;
}

void BikeAnimation::IgnoreBike(bool ignore) {
    engine::GameObject* rider = player.get();
    engine::Rigidbody* bike = bikeRigidbody.get();
    auto* physics = world().Get<engine::PhysicsWorld>();
    if (!rider || !bike || !physics)
        return;
    // The limbs come alive where they sat, inside the hull: pushed apart, they would spin the
    // bike and throw it through the wall it hit.
    for (engine::Rigidbody* body : rider->GetComponentsInChildren<engine::Rigidbody>(true))
        physics->IgnoreCollision(*bike, *body, ignore);
}

// Runs on each frame with the timer at 0, normal riding included, so the first half has to give
// the same result when repeated. The part after the crash test runs once per fall.
void BikeAnimation::Recover() {
    if (animator)
        animator->SetEnabled(true);
    DisableRagdoll(false);
    // Read before the flag is cleared at the end, so the collision pairs are restored after a
    // crash and not on each frame of riding.
    if (BikeScript->crash)
        IgnoreBike(false);
    BikeControl& bike = *BikeScript;
    if (engine::GameObject* rider = player.get()) {
        engine::GameObject* seat = bike.bikeSetting.MainBody.get();
        if (seat && rider->transform().parent() != seat)
            rider->transform().SetParent(seat, false);
        rider->transform().SetLocalPosition(myPosition);
        rider->transform().SetLocalRotation(myRotation);
        rider->transform().SetLocalScale(myScale);
    }
    if (!bike.crash)
        return;
    const engine::Quat upright = engine::Quat::Euler(0, transform().euler_angles().y, 0);
    // Righting a bike that lies on its side turns its underside into the ground; lifted by its
    // own height first, it drops back onto its wheels instead of falling through.
    const Vec3 position = bike.UprightPosition(upright, kRecoveryLift);
    // On the 300 kg test bike, 10000 N over a 0.02 s step adds about 0.67 m/s upward, before
    // gravity.
    if (engine::Rigidbody* body = bikeRigidbody.get()) {
        body->AddForce(Vec3::Up() * kRecoveryForce, engine::ForceMode::kForce);
        body->MoveRotation(upright);
    }
    if (engine::GameObject* b = myBike.get())
        b->transform().SetPositionAndRotation(position, upright);
    bike.crash = false;
}

void BikeAnimation::Update() {
    BikeControl* bike = BikeScript.get();
    if (!bike)
        return;
    const float dt = world().time().delta();

    // MoveTowards stops exactly at 0, so the equality tests hold: 0.01 s left with a 0.02 s frame
    // gives 0. Counting before the probe gives a new crash its full RestTime.
    if (timer != 0)
        timer = engine::MoveTowards(timer, 0, dt);
    if (ProbeHitsObstacle())
        Crash();

    if (bike->controlMode == ControlMode::touch)
        accel = bike->Backward ? bike->accelBack : bike->accelFwd;
    else
        accel = bike->Backward ? -bike->accel : bike->accel;

    if (timer == 0)
        Recover();
    if (!animator || !animator->enabled())
        return;

    FeedAnimator(dt);
    ReadKeyboard();
}

void BikeAnimation::FeedAnimator(float dt) {
    const BikeControl& bike = *BikeScript;
    Animator& a = *animator;
    // Reads the held flag as the previous frame left it, since it is updated below. Otherwise the
    // steering returns to centre at 10 per second, so a full 1 takes 0.1 s.
    if (bike.speed > 50 && grounded)
        steer = bike.steer;
    else
        steer = engine::MoveTowards(steer, 0, dt * 10);
    if (bike.Backward)
        reve_steer = bike.steer;
    if (bike.grounded) {
        grounded = true;
        // Short hops do not count as leaving the ground: 2 falling at 10 per second keeps grounded
        // true for about 0.2 s.
        groundedTime = 2;
    } else {
        groundedTime = engine::MoveTowards(groundedTime, 0, dt * 10);
        if (groundedTime == 0)
            grounded = false;
    }
    // Positive above 10 unless Backward is set in gear 0. A speed of 60 in gear 1 feeds 60, in
    // gear 0 with Backward it feeds -60, and a speed of 8 feeds -8 in either case.
    speed = (bike.currentGear > 0 || !bike.Backward) && bike.speed > 10 ? bike.speed : -bike.speed;
    a.SetFloat("speed", speed);
    a.SetFloat("right", steer);
    a.SetFloat("accel", accel);
    a.SetFloat("reve_steer", reve_steer);
    a.SetBool("grounded", grounded);
}

void BikeAnimation::ReadKeyboard() {
    const engine::Input& in = world().input();
    // Order matters with both keys held: the reset below runs second, so the rider sits up.
    if (in.GetKey(Key::kUp) || in.GetKey(Key::kW))
        SetTriggerPointer();
    if (in.GetKey(Key::kDown) || in.GetKey(Key::kS) || in.GetKeyUp(Key::kUp) ||
        in.GetKeyUp(Key::kW))
        ReSetTriggerPointer();
    if (in.GetKeyDown(Key::kDown) || in.GetKeyDown(Key::kS))
        SetTriggerPointerForBrake();
    if (in.GetKeyUp(Key::kDown) || in.GetKeyUp(Key::kS))
        ResetTriggerPointerForBrake();
}

void BikeAnimation::OnRiderIK(Animator& a) {
    if (!ikActive) {
        a.SetIKPositionWeight(IKGoal::kRightHand, 0);
        a.SetIKRotationWeight(IKGoal::kRightHand, 0);
        return;
    }
    const std::pair<IKGoal, engine::GameObject*> goals[] = {
        {IKGoal::kLeftFoot, IKPoints.leftFoot.get()},
        {IKGoal::kRightFoot, IKPoints.rightFoot.get()},
        {IKGoal::kLeftHand, IKPoints.leftHand.get()},
        {IKGoal::kRightHand, IKPoints.rightHand.get()},
    };
    for (const auto& [goal, target] : goals) {
        a.SetIKPositionWeight(goal, 1);
        a.SetIKRotationWeight(goal, 1);
        if (!target)
            continue;
        a.SetIKPosition(goal, target->transform().position());
        a.SetIKRotation(goal, target->transform().rotation());
    }
}

void BikeAnimation::SetTriggerPointer() {
    if (animator)
        animator->SetBool("speedup", true);
}

void BikeAnimation::ReSetTriggerPointer() {
    if (animator)
        animator->SetBool("speedup", false);
}

void BikeAnimation::SetTriggerPointerForBrake() {
    if (!animator)
        return;
    animator->SetTrigger("Brake");
    animator->SetBool("Brakebool", true);
}

void BikeAnimation::ResetTriggerPointerForBrake() {
    if (!animator)
        return;
    // "Brakebool" stays set: it records that the rider has braked, and no rider state waits on it.
    animator->SetBool("Brake", false);
}

// A reference field added to this class has to be listed here too, or a copied bike's rider would
// go on pointing at the source bike.
void BikeAnimation::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(animator);
    remap.Apply(IKPoints.rightHand);
    remap.Apply(IKPoints.leftHand);
    remap.Apply(IKPoints.rightFoot);
    remap.Apply(IKPoints.leftFoot);
    remap.Apply(myBike);
    remap.Apply(player);
    remap.Apply(eventPoint);
    remap.Apply(crashSound);
    remap.Apply(bikeRigidbody);
    remap.Apply(BikeScript);
}

bool BikeAnimation::CallOperation(std::string_view name) {
    static constexpr engine::Operation<BikeAnimation> kOperations[] = {
        {"SetTriggerPointer", &BikeAnimation::SetTriggerPointer},
        {"ReSetTriggerPointer", &BikeAnimation::ReSetTriggerPointer},
        {"SetTriggerPointerForBrake", &BikeAnimation::SetTriggerPointerForBrake},
        {"ResetTriggerPointerForBrake", &BikeAnimation::ResetTriggerPointerForBrake},
    };
    return engine::CallFromTable(*this, kOperations, name);
}

}  // namespace vehicle
