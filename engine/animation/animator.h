#pragma once
// Plays an AnimatorController on its object: steps the state machine, cross-fades states,
// blends clips, writes the pose, runs the IK pass and fires clip events.
//
// Timing: the animator evaluates once a frame in the routine pass, i.e. after every Update and
// before LateUpdate, so parameters set in Update show this frame and LateUpdate sees the pose.
// Every channel a clip of the controller animates (and, with a HumanoidRig on the object, every
// bone's local position and rotation) is written each frame; channels a playing clip leaves out
// return to the value they had when the animator first bound them (the rest pose).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"
#include "engine/animation/humanoid_ik.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {

class AnimatorIKReceiver;
class HumanoidRig;

class Animator : public Cloneable<Animator> {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);
    /// Copies carry the controller and settings; play state, bindings and IK hooks start afresh.
    Animator(const Animator& other);

    /// Multiplies every state's playback; 0 holds the pose.
    float speed = 1;
    /// Runs on real time (menus that animate while the game is paused).
    bool unscaled_time = false;
    /// Hiding the object keeps the playing state; by default a shown object starts its default
    /// state afresh (a countdown panel counts again each time it is shown).
    bool keep_state_on_hide = false;

    /// Swaps the state machine; parameters take their defaults and the default state plays.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    /// The state machine, or null.
    const AnimatorController* controller() const { return controller_.get(); }

    // --- States ---
    /// Switches to `state` at once (no cross-fade) and poses it now; false (and an error line)
    /// when there is no such state. `normalized_time` 1 is one pass of the state.
    bool Play(std::string_view state, float normalized_time = 0);
    /// Cross-fades to `state` over `duration` seconds.
    bool CrossFade(std::string_view state, float duration);
    /// Name of the playing (or faded-to) state; empty before the first evaluation.
    std::string_view current_state() const;
    bool IsInState(std::string_view state) const { return current_state() == state; }
    /// The playing state's time in passes (1.5 = halfway through the second pass).
    float normalized_time() const { return current_.time; }
    bool in_transition() const { return fading_; }

    // --- Parameters; unknown names log an error once and read 0 / false ---
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    /// Works on bools and triggers (false clears a trigger).
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    /// Sets a trigger; it stays set until a transition it fires consumes it or it is reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // --- Inverse kinematics (needs a HumanoidRig on this object); goals persist between frames ---
    void SetIKPosition(IKGoal goal, Vec3 world_position) {
        ik_.goal(goal).position = world_position;
    }
    void SetIKRotation(IKGoal goal, Quat world_rotation) {
        ik_.goal(goal).rotation = world_rotation;
    }
    void SetIKPositionWeight(IKGoal goal, float weight) { ik_.goal(goal).position_weight = weight; }
    void SetIKRotationWeight(IKGoal goal, float weight) { ik_.goal(goal).rotation_weight = weight; }
    /// Bend hint of the goal's middle joint (elbow or knee), world point, with its weight.
    void SetIKHintPosition(IKGoal goal, Vec3 world_position) {
        ik_.goal(goal).hint = world_position;
    }
    void SetIKHintPositionWeight(IKGoal goal, float weight) { ik_.goal(goal).hint_weight = weight; }
    void SetLookAtPosition(Vec3 world_position) { ik_.look_at().position = world_position; }
    /// Overall look-at weight, and the shares of the chest and head (each 0 … 1).
    void SetLookAtWeight(float weight, float body_weight = 0, float head_weight = 1);
    HumanoidIK& ik() { return ik_; }
    const HumanoidIK& ik() const { return ik_; }
    /// The rig on this object, or null.
    HumanoidRig* rig() const;

    using IKHook = std::function<void(Animator&)>;
    /// Calls `hook` in every IK pass while `owner` is alive, enabled and shown (components that
    /// sit elsewhere than the animator's object; those on it implement AnimatorIKReceiver).
    void AddIKHook(Component& owner, IKHook hook);
    void RemoveIKHooks(const Component& owner);

    // --- Evaluation ---
    /// One evaluation of `dt` seconds: states, transitions, pose, IK, events. The frame loop
    /// calls it; tools and tests may call it directly. Does nothing while disabled.
    void Advance(float dt);
    /// Forgets the bindings; the next evaluation binds again and takes the current values as rest.
    void Rebind();

    void OnEnable() override;
    void OnDisable() override;
    std::string_view type_name() const override { return "Animator"; }

private:
    struct Playing {
        int state = -1;
        float time = 0;              // normalised
        float last_event_time = -1;  // normalised; < 0: events at the start still due
    };
    struct Channel {
        Ref<GameObject> target;
        TrackProperty property;
        AnimationClip::Value rest;
        AnimationClip::Value acc;
    };
    struct ClipBinding {
        const AnimationClip* clip;
        std::vector<int> channel_of_track;  // -1: target missing
    };
    struct WeightedClip {
        const AnimationClip* clip;
        float play_time;  // seconds, unwrapped
        float weight;
    };
    struct Hook {
        Ref<Component> owner;
        IKHook fn;
    };
    struct PendingEvent {
        std::string operation;
    };

    Routine Loop();
    void Evaluate(float dt);
    void Bind();
    int ChannelFor(GameObject& target, TrackProperty property);
    const ClipBinding* BindingOf(const AnimationClip* clip) const;
    void Enter(int state, float normalized_time);
    void StartTransition(const AnimatorController::Transition& t);
    const AnimatorController::Transition* FindTransition() const;
    bool ConditionsHold(const AnimatorController::Transition& t) const;
    float StateLength(int state) const;
    void StateClips(const Playing& p, float weight, std::vector<WeightedClip>& out) const;
    void StepState(Playing& p, float dt);
    void CollectEvents(Playing& p);
    void ApplyPose();
    void RunIK();
    int Param(std::string_view name, bool trigger_ok, bool bool_ok, bool number_ok) const;
    void ResetParameters();
    std::string owner_name() const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<float> values_;
    Playing current_;
    Playing previous_;
    bool fading_ = false;
    float fade_elapsed_ = 0;
    float fade_duration_ = 0;

    std::vector<Channel> channels_;
    std::vector<ClipBinding> bindings_;
    bool bound_ = false;
    HumanoidIK ik_;
    std::vector<Hook> hooks_;
    std::vector<PendingEvent> pending_events_;
    std::vector<WeightedClip> scratch_;
    mutable std::vector<WeightedClip> length_parts_;  // StateLength's, kept for its capacity
    // The object's components as IK receivers (null: not one), by index, as of the component
    // version they were cast at: the casts were most of an IK pass.
    std::vector<AnimatorIKReceiver*> receivers_;
    uint32_t receivers_version_ = 0;
    bool receivers_known_ = false;
    mutable std::vector<std::string> warned_;
    RoutineHandle loop_;
    bool evaluating_ = false;
    bool restart_on_show_ = false;
};

}  // namespace engine
