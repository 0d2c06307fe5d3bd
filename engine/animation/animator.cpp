/*
 * Plays a controller's state machine on a game object. While the component is enabled, a routine
 * calls Advance once a frame, and Evaluate then moves the current state's normalized time, queues
 * clip events, may start a transition, writes the blended pose, runs IK and sends the queued
 * events last. Binding is put off until the first Evaluate, which turns the clips' tracks into
 * channels, each holding a target, a property and the rest value that blending starts from. Play
 * and OnEnable also reach Evaluate with a zero step, and `evaluating_` keeps such calls from
 * nesting inside a pose in progress.
 */
#include "engine/animation/animator.h"

#include <algorithm>

#include "engine/animation/animator_ik_receiver.h"
#include "engine/animation/humanoid_rig.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
    SetController(std::move(controller));
}

// Only the settings and the shared controller carry over. Channels and bindings refer to the other
// animator's objects, so the copy starts without them and binds to its own on its first Evaluate;
// parameters start at their defaults and IK hooks are not taken along.
Animator::Animator(const Animator& other)
    : Cloneable<Animator>(other),
      speed(other.speed),
      unscaled_time(other.unscaled_time),
      keep_state_on_hide(other.keep_state_on_hide) {
    SetController(other.controller_);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    bindings_.clear();
    // Keeping the channels matters because their rest values were read before anything was
    // animated; reading them again now would take a half-played pose as rest.
    bound_ = false;  // channels (and their rest values) stay; the new clips add theirs
    current_ = {};
    previous_ = {};
    fading_ = false;
    ResetParameters();
}

// `values_` runs parallel to the controller's parameter list, so an index from Param or a
// condition is valid in both. Every type is stored as a float, with bools and triggers as 0 or 1.
void Animator::ResetParameters() {
    values_.clear();
    if (!controller_)
        return;
    for (const auto& p : controller_->parameters()) values_.push_back(p.default_value);
}

void Animator::OnEnable() {
    loop_ = StartRoutine(Loop());
    // Clearing `current_` makes the next Evaluate enter the default state from its start.
    // Parameters are left as they are.
    if (restart_on_show_) {
        restart_on_show_ = false;
        current_ = {};
        fading_ = false;
    }
    // Shown again: pose at once rather than drawing one frame of whatever the pose was.
    if (bound_)
        Evaluate(0);
}

// The restart is only noted here and carried out by the next OnEnable, so current_state() still
// reports the old state while the object is hidden.
void Animator::OnDisable() {
    StopRoutine(loop_);
    loop_ = {};
    // Still enabled here means the object was hidden rather than the animator switched off.
    if (enabled() && !keep_state_on_hide)
        restart_on_show_ = true;
}

// Waits before the first step, so starting the routine never advances time in the same call. The
// time source is chosen anew each frame, so `unscaled_time` can be switched during play.
Routine Animator::Loop() {
    for (;;) {
        co_await NextFrame();
        const Time& t = world().time();
        Advance(unscaled_time ? t.unscaled_delta() : t.delta());
    }
}

// --- Parameters -------------------------------------------------------------------

int Animator::Param(std::string_view name, bool trigger_ok, bool bool_ok, bool number_ok) const {
    int p = controller_ ? controller_->FindParameter(name) : -1;
    if (p >= 0) {
        ParameterType type = controller_->parameters()[p].type;
        bool ok = (type == ParameterType::kTrigger && trigger_ok) ||
                  (type == ParameterType::kBool && bool_ok) ||
                  ((type == ParameterType::kFloat || type == ParameterType::kInt) && number_ok);
        if (ok)
            return p;
    }
    // Each name is logged once per animator, since callers often set parameters every frame.
    // Evaluate records event operations without a receiver in the same list.
    if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
        warned_.emplace_back(name);
        Log::Error("Animator on '" + owner_name() + "' has no " + (p >= 0 ? "such-typed " : "") +
                   "parameter '" + std::string(name) + "'");
    }
    return -1;
}

std::string Animator::owner_name() const {
    return game_object().name;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (int p = Param(name, false, false, true); p >= 0) {
        bool is_int = controller_->parameters()[p].type == ParameterType::kInt;
        // Whole numbers keep the exact comparisons of kEquals and kNotEqual meaningful: setting
        // 2.6 on an int parameter stores 3.
        values_[p] = is_int ? std::round(value) : value;
    }
}

float Animator::GetFloat(std::string_view name) const {
    int p = Param(name, false, false, true);
    return p >= 0 ? values_[p] : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (int p = Param(name, false, false, true); p >= 0)
        values_[p] = static_cast<float>(value);
}

int Animator::GetInteger(std::string_view name) const {
    int p = Param(name, false, false, true);
    // Also accepts a float parameter, which is rounded rather than cut: 2.5 gives 3.
    return p >= 0 ? static_cast<int>(std::lround(values_[p])) : 0;
}

// Works on triggers too, where false has the same effect as ResetTrigger.
void Animator::SetBool(std::string_view name, bool value) {
    if (int p = Param(name, true, true, false); p >= 0)
        values_[p] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
    int p = Param(name, true, true, false);
    return p >= 0 && values_[p] != 0;
}

// The trigger stays set across frames until Evaluate takes a transition that tests it, or until it
// is reset.
void Animator::SetTrigger(std::string_view name) {
    if (int p = Param(name, true, false, false); p >= 0)
        values_[p] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    if (int p = Param(name, true, false, false); p >= 0)
        values_[p] = 0;
}

// --- States -----------------------------------------------------------------------

std::string_view Animator::current_state() const {
    if (!controller_ || current_.state < 0)
        return {};
    return controller_->states()[current_.state].name;
}

// Cuts to the state without a fade, dropping a running one. `normalized_time` is a fraction of the
// state's length, so 0.5 starts halfway. An unknown state logs an error and leaves playback
// untouched. Called from an IK callback, it only switches the state, and the pose follows with the
// next Evaluate.
bool Animator::Play(std::string_view state, float normalized_time) {
    int s = controller_ ? controller_->FindState(state) : -1;
    if (s < 0) {
        Log::Error("Animator on '" + owner_name() + "' has no state '" + std::string(state) + "'");
        return false;
    }
    fading_ = false;
    Enter(s, normalized_time);
    // Pose now, so a panel shown and played this frame never draws a frame of its rest pose.
    if (!evaluating_ && enabled())
        Evaluate(0);
    return true;
}

// Uses the same path as a controller transition but skips its conditions. Nothing is posed here;
// the fade shows from the next Evaluate. A duration of zero or less becomes a cut.
bool Animator::CrossFade(std::string_view state, float duration) {
    int s = controller_ ? controller_->FindState(state) : -1;
    if (s < 0) {
        Log::Error("Animator on '" + owner_name() + "' has no state '" + std::string(state) + "'");
        return false;
    }
    AnimatorController::Transition t;
    t.to = s;
    t.duration = std::max(0.0f, duration);
    StartTransition(t);
    return true;
}

void Animator::Enter(int state, float normalized_time) {
    current_.state = state;
    current_.time = std::max(0.0f, normalized_time);
    // -1 marks a fresh start, so the CollectEvents call below also queues events at time 0.
    // Entering at 0.5 makes the interval empty instead, and the events of the skipped half do not
    // fire.
    current_.last_event_time = current_.time > 0 ? current_.time : -1;
    CollectEvents(current_);
}

void Animator::StartTransition(const AnimatorController::Transition& t) {
    if (t.duration > 0 && current_.state >= 0) {
        // Must come before Enter, which overwrites `current_`. Only two states are ever blended,
        // so a transition during a fade drops the state that was fading out.
        previous_ = current_;
        fading_ = true;
        fade_elapsed_ = 0;
        fade_duration_ = t.duration;
    } else {
        fading_ = false;
    }
    Enter(t.to, 0);
}

// All conditions must hold, and an empty list holds at once; FindTransition relies on that for
// transitions that have only an exit time.
bool Animator::ConditionsHold(const AnimatorController::Transition& t) const {
    for (const auto& c : t.conditions) {
        float v = values_[c.parameter];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::kIf:
                ok = v != 0;
                break;
            case ConditionMode::kIfNot:
                ok = v == 0;
                break;
            case ConditionMode::kGreater:
                ok = v > c.threshold;
                break;
            case ConditionMode::kLess:
                ok = v < c.threshold;
                break;
            case ConditionMode::kEquals:
                ok = v == c.threshold;
                break;
            case ConditionMode::kNotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// The first match in the controller's order wins, so that order is the priority. Transitions with
// a negative `from` apply in every state and may interrupt a fade.
const AnimatorController::Transition* Animator::FindTransition() const {
    for (const auto& t : controller_->transitions()) {
        if (t.from < 0) {
            if (t.to == current_.state && !t.can_transition_to_self)
                continue;
        } else if (t.from != current_.state || fading_) {
            // A state's own transitions wait until the cross-fade into it has finished.
            continue;
        }
        // Both times are in state lengths, and the state's time is not wrapped. With an exit time
        // of 0.9, a looping state at 1.3 still qualifies, so the test stays true in later passes.
        if (t.has_exit_time && current_.time < t.exit_time)
            continue;
        if (t.conditions.empty() && !t.has_exit_time)
            continue;  // would fire every frame
        if (ConditionsHold(t))
            return &t;
    }
    return nullptr;
}

// Length in seconds for one unit of normalized time. A blended state takes the weighted mean of
// its clips: 1 s at weight 0.75 and 2 s at 0.25 give 1.25 s, so it changes as the blend parameter
// moves.
float Animator::StateLength(int state) const {
    const auto& s = controller_->states()[state];
    if (s.blend_parameter < 0)
        return s.clip ? s.clip->length() : 0.0f;
    // A separate buffer from `scratch_`, reused between calls. The probe's time can be 0 because
    // only the weights are used.
    length_parts_.clear();
    Playing p{state, 0, -1};
    StateClips(p, 1, length_parts_);
    float len = 0;
    for (const auto& w : length_parts_) len += w.weight * w.clip->length();
    return len;
}

// Appends to `out` without clearing it, so ApplyPose can gather both states of a fade. Each clip's
// play time is the shared normalized time multiplied by its own length, which keeps clips of
// different lengths in step. It may exceed the length: 1.5 on a 2 s clip gives 3 s, which
// ApplyPose wraps or clamps.
void Animator::StateClips(const Playing& p, float weight, std::vector<WeightedClip>& out) const {
    if (p.state < 0 || weight <= 0)
        return;
    const auto& s = controller_->states()[p.state];
    auto add = [&](const AnimationClip* clip, float w) {
        if (clip && w > 0)
            out.push_back({clip, p.time * clip->length(), w * weight});
    };
    if (s.blend_parameter < 0) {
        add(s.clip.get(), 1);
        return;
    }
    const auto& motions = s.blend;
    if (motions.empty())
        return;
    float x = values_[s.blend_parameter];
    // Outside the range of thresholds the nearest end motion plays alone. The search below expects
    // the motions in ascending order of threshold.
    if (x <= motions.front().threshold)
        return add(motions.front().clip.get(), 1);
    if (x >= motions.back().threshold)
        return add(motions.back().clip.get(), 1);
    for (size_t i = 0; i + 1 < motions.size(); ++i) {
        const auto& a = motions[i];
        const auto& b = motions[i + 1];
        if (x >= a.threshold && x <= b.threshold) {
            // With thresholds 0 and 2, x = 0.5 gives f = 0.25, so the weights are 0.75 and 0.25.
            // Equal thresholds would divide by zero and choose the first motion instead.
            float f =
                b.threshold > a.threshold ? (x - a.threshold) / (b.threshold - a.threshold) : 0.0f;
            add(a.clip.get(), 1 - f);
            add(b.clip.get(), f);
            return;
        }
    }
}

void Animator::StepState(Playing& p, float dt) {
    if (p.state < 0 || dt <= 0)
        return;
    float len = StateLength(p.state);
    float rate = controller_->states()[p.state].speed;
    // Converts seconds to state lengths: 0.1 s at rate 2 in a 0.5 s state adds 0.4. A state with
    // no length jumps to 1, so a transition with an exit time up to 1 can leave it.
    if (len > 1e-6f)
        p.time += dt * rate / len;
    else if (rate != 0)
        p.time = std::max(p.time, 1.0f);  // an empty state has played at once
}

void Animator::CollectEvents(Playing& p) {
    if (p.state < 0 || !controller_)
        return;
    scratch_.clear();
    StateClips(p, 1, scratch_);
    for (const auto& w : scratch_) {
        float len = w.clip->length();
        float from = p.last_event_time < 0 ? -1.0f : p.last_event_time * len;
        w.clip->ForEachEventBetween(from, p.time * len, [&](const AnimationClip::Event& e) {
            pending_events_.push_back({e.operation});
        });
    }
    p.last_event_time = p.time;
}

// --- Binding and pose -----------------------------------------------------------------

int Animator::ChannelFor(GameObject& target, TrackProperty property) {
    // Clips that drive the same property of the same object share one channel, which is what lets
    // ApplyPose blend them.
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].property == property && channels_[i].target.get() == &target)
            return static_cast<int>(i);
    // The rest value is whatever the target holds at this moment.
    channels_.push_back({&target, property, ReadTrackValue(target, property), {}});
    return static_cast<int>(channels_.size()) - 1;
}

void Animator::Bind() {
    bound_ = true;
    // The rig's bones get channels even if no clip moves them. ApplyPose then writes them all
    // before each IK pass, so IK changes to their position or rotation do not pile up from frame
    // to frame.
    if (HumanoidRig* r = rig())
        for (int b = 0; b < kHumanBoneCount; ++b)
            if (GameObject* bone = r->bone(static_cast<HumanBone>(b))) {
                ChannelFor(*bone, TrackProperty::kLocalPosition);
                ChannelFor(*bone, TrackProperty::kLocalRotation);
            }
    if (!controller_)
        return;
    auto bind_clip = [&](const AnimationClip* clip) {
        // A clip used by several states or motions is bound once.
        if (!clip || BindingOf(clip))
            return;
        ClipBinding binding{clip, {}};
        for (const auto& track : clip->tracks()) {
            GameObject* target = track.path.empty() ? &game_object() : transform().Find(track.path);
            if (!target) {
                Log::Error("Animator on '" + owner_name() + "': clip '" + clip->name +
                           "' animates missing '" + track.path + "'");
                // The placeholder keeps the list parallel to the clip's tracks, since ApplyPose
                // uses one index for both.
                binding.channel_of_track.push_back(-1);
                continue;
            }
            binding.channel_of_track.push_back(ChannelFor(*target, track.property));
        }
        bindings_.push_back(std::move(binding));
    };
    for (const auto& s : controller_->states()) {
        bind_clip(s.clip.get());
        for (const auto& m : s.blend) bind_clip(m.clip.get());
    }
}

// The next Evaluate binds afresh and takes the targets' values at that time as rest, including any
// pose still applied to them. The current state and its time are kept.
void Animator::Rebind() {
    channels_.clear();
    bindings_.clear();
    bound_ = false;
}

const Animator::ClipBinding* Animator::BindingOf(const AnimationClip* clip) const {
    for (const auto& b : bindings_)
        if (b.clip == clip)
            return &b;
    return nullptr;
}

void Animator::ApplyPose() {
    scratch_.clear();
    // A quarter of the way through a fade, the new state weighs 0.25 and the old one 0.75.
    // StartTransition only sets `fading_` with a duration above zero, so the division is sound.
    float w = fading_ ? Clamp01(fade_elapsed_ / fade_duration_) : 1.0f;
    StateClips(current_, w, scratch_);
    if (fading_)
        StateClips(previous_, 1 - w, scratch_);

    // Each channel starts at rest; every clip pulls it by its weight towards its own value,
    // so a clip that leaves a channel out blends it towards rest.
    for (Channel& c : channels_) c.acc = c.rest;
    for (const WeightedClip& wc : scratch_) {
        const ClipBinding* binding = BindingOf(wc.clip);
        if (!binding)
            continue;
        float at = wc.clip->WrapTime(wc.play_time);
        for (size_t t = 0; t < binding->channel_of_track.size(); ++t) {
            int ci = binding->channel_of_track[t];
            if (ci < 0)
                continue;
            Channel& c = channels_[ci];
            AnimationClip::Value v = wc.clip->Sample(static_cast<int>(t), at);
            // A quaternion and its negative are the same rotation. Flipping values that point away
            // from rest keeps the componentwise sum below from cancelling out or turning the long
            // way round.
            if (c.property == TrackProperty::kLocalRotation) {
                const float* r = c.rest.v;
                if (v.v[0] * r[0] + v.v[1] * r[1] + v.v[2] * r[2] + v.v[3] * r[3] < 0)
                    for (float& f : v.v) f = -f;
            }
            // With rest 1 and clip values 3 and 5 at weights 0.75 and 0.25, the result is 1 + 0.75
            // * 2 + 0.25 * 4 = 3.5. If the second clip lacks the track, it is 2.5.
            for (int k = 0; k < 4; ++k) c.acc.v[k] += wc.weight * (v.v[k] - c.rest.v[k]);
        }
    }
    for (Channel& c : channels_)
        if (GameObject* target = c.target.get())
            ApplyTrackValue(*target, c.property, c.acc);
}

HumanoidRig* Animator::rig() const {
    return game_object().GetComponent<HumanoidRig>();
}

void Animator::SetLookAtWeight(float weight, float body_weight, float head_weight) {
    ik_.look_at().weight = weight;
    ik_.look_at().body_weight = body_weight;
    ik_.look_at().head_weight = head_weight;
}

// The hook runs only while its owner is active and enabled, and is dropped once the owner is gone.
void Animator::AddIKHook(Component& owner, IKHook hook) {
    hooks_.push_back({&owner, std::move(hook)});
}

void Animator::RemoveIKHooks(const Component& owner) {
    std::erase_if(hooks_, [&](const Hook& h) { return !h.owner || h.owner.get() == &owner; });
}

// Runs after ApplyPose, so callbacks see the animated pose. Component receivers come first, then
// hooks, and the solver last so that it works with the goals they have just set.
void Animator::RunIK() {
    // Index loops: a hook may add hooks or components.
    const GameObject& object = game_object();
    const auto& comps = object.components();
    // The casts are cached, one entry per component with null for those that are not receivers,
    // and redone only when the object's component version changes.
    if (!receivers_known_ || receivers_version_ != object.component_version()) {
        receivers_.clear();
        for (const auto& c : comps)
            receivers_.push_back(dynamic_cast<AnimatorIKReceiver*>(c.get()));
        receivers_version_ = object.component_version();
        receivers_known_ = true;
    }
    for (size_t i = 0; i < comps.size(); ++i) {
        // A receiver that changed the list mid-pass leaves the rest to be cast afresh.
        AnimatorIKReceiver* r = receivers_version_ == object.component_version()
                                    ? receivers_[i]
                                    : dynamic_cast<AnimatorIKReceiver*>(comps[i].get());
        if (r && comps[i]->is_active_and_enabled())
            r->OnAnimatorIK(*this);
    }
    std::erase_if(hooks_, [](const Hook& h) { return !h.owner; });
    for (size_t i = 0; i < hooks_.size(); ++i) {
        // Copied because a hook that adds another may reallocate `hooks_` and invalidate
        // references into it.
        Ref<Component> owner = hooks_[i].owner;
        if (owner && owner->is_active_and_enabled()) {
            IKHook fn = hooks_[i].fn;  // the hook may remove itself
            fn(*this);
        }
    }
    if (HumanoidRig* r = rig(); r && ik_.active())
        ik_.Solve(*r);
}

// --- The evaluation ---------------------------------------------------------------

void Animator::Advance(float dt) {
    if (!enabled() || evaluating_)
        return;
    Evaluate(dt);
}

// A `dt` of 0 refreshes the pose without moving time, though a transition whose conditions hold
// can still start.
void Animator::Evaluate(float dt) {
    if (!controller_)
        return;
    evaluating_ = true;
    if (!bound_)
        Bind();
    if (current_.state < 0 && controller_->default_state() >= 0)
        Enter(controller_->default_state(), 0);
    if (current_.state >= 0) {
        // A negative `speed` holds the animation still rather than playing it backwards. Fades
        // advance by the same scaled step, so they slow down with it.
        float step = std::max(0.0f, dt * speed);
        StepState(current_, step);
        if (fading_) {
            StepState(previous_, step);
            fade_elapsed_ += step;
            if (fade_elapsed_ >= fade_duration_)
                fading_ = false;
        }
        // Has to precede the transition, which replaces `current_` and would lose the last events
        // of the state being left. The outgoing state of a fade queues no more events.
        CollectEvents(current_);
        // At most one transition starts per evaluation, so a chain of states takes several frames.
        if (const auto* t = FindTransition()) {
            // The transition consumes the triggers it tested.
            for (const auto& c : t->conditions)
                if (controller_->parameters()[c.parameter].type == ParameterType::kTrigger)
                    values_[c.parameter] = 0;
            StartTransition(*t);
        }
        ApplyPose();
        RunIK();
    }
    // Cleared before the events go out, so an operation that calls Play gets its pose at once.
    evaluating_ = false;
    // Events last: their operations may play states, hide objects or destroy things.
    std::vector<PendingEvent> events;
    // Taken into a local list because an operation may call Play, which queues and sends events of
    // its own through `pending_events_` while this loop is running.
    events.swap(pending_events_);
    for (const auto& e : events) {
        if (!game_object().SendMessage(e.operation) &&
            std::find(warned_.begin(), warned_.end(), e.operation) == warned_.end()) {
            warned_.push_back(e.operation);
            Log::Error("Animation event '" + e.operation + "' on '" + owner_name() +
                       "' has no receiver");
        }
    }
}

}  // namespace engine
