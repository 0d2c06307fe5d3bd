/*
 * Builds an animator's state machine through chained calls that check their input and turn names
 * into indices on the spot. Parameters must therefore be added before the blend states and
 * conditions that use them, and states before transitions that leave or enter them. A call that
 * fails its check logs an error, leaves the controller as it was and still returns it, so the
 * chain goes on. States and parameters are only ever appended, which keeps the indices stored in
 * transitions and blend states valid.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

AnimatorController& AnimatorController::AddParameter(std::string name, ParameterType type,
                                                     float value) {
    // The first declaration wins: a repeated name changes neither its type nor its default value.
    if (FindParameter(name) >= 0) {
        Log::Error("Animator parameter '" + name + "' is declared twice");
        return *this;
    }
    parameters_.push_back({std::move(name), type, value});
    return *this;
}

AnimatorController& AnimatorController::AddFloat(std::string name, float default_value) {
    return AddParameter(std::move(name), ParameterType::kFloat, default_value);
}

AnimatorController& AnimatorController::AddInt(std::string name, int default_value) {
    // Ints share the float storage, which is exact up to 16777216 either way; larger values may be
    // rounded.
    return AddParameter(std::move(name), ParameterType::kInt, static_cast<float>(default_value));
}

AnimatorController& AnimatorController::AddBool(std::string name, bool default_value) {
    return AddParameter(std::move(name), ParameterType::kBool, default_value ? 1.0f : 0.0f);
}

AnimatorController& AnimatorController::AddTrigger(std::string name) {
    return AddParameter(std::move(name), ParameterType::kTrigger, 0);
}

AnimatorController& AnimatorController::AddState(std::string name,
                                                 std::shared_ptr<const AnimationClip> clip,
                                                 float speed) {
    if (FindState(name) >= 0) {
        Log::Error("Animator state '" + name + "' is declared twice");
        return *this;
    }
    // The -1 marks a plain clip state; a blend state holds its parameter's index there and a null
    // clip.
    states_.push_back({std::move(name), std::move(clip), -1, {}, speed});
    // Negative only until a first state exists, so later additions never displace a default picked
    // with SetDefaultState.
    if (default_state_ < 0)
        default_state_ = 0;
    return *this;
}

AnimatorController& AnimatorController::AddBlendState(std::string name, std::string_view parameter,
                                                      std::vector<BlendMotion> motions,
                                                      float speed) {
    int p = FindParameter(parameter);
    // Bools and ints are refused too, although their defaults are also kept as floats.
    if (p < 0 || parameters_[p].type != ParameterType::kFloat) {
        Log::Error("Blend state '" + name + "' needs a float parameter '" + std::string(parameter) +
                   "'");
        return *this;
    }
    if (FindState(name) >= 0) {
        Log::Error("Animator state '" + name + "' is declared twice");
        return *this;
    }
    // Thresholds given as 1, 0, 0.5 are stored as 0, 0.5, 1. The stable sort keeps motions with
    // equal thresholds in the order they were passed.
    std::stable_sort(
        motions.begin(), motions.end(),
        [](const BlendMotion& a, const BlendMotion& b) { return a.threshold < b.threshold; });
    states_.push_back({std::move(name), nullptr, p, std::move(motions), speed});
    if (default_state_ < 0)
        default_state_ = 0;
    return *this;
}

// Fills `out` step by step, so after a false return it may be half filled; both callers then drop
// it.
bool AnimatorController::Resolve(const TransitionSettings& s, int from, Transition& out) const {
    out.from = from;
    out.to = FindState(s.to);
    if (out.to < 0) {
        Log::Error("Animator transition to unknown state '" + s.to + "'");
        return false;
    }
    for (const Condition& c : s.conditions) {
        int p = FindParameter(c.parameter);
        if (p < 0) {
            Log::Error("Animator transition on unknown parameter '" + c.parameter + "'");
            return false;
        }
        out.conditions.push_back({p, c.mode, c.threshold});
    }
    // A negative duration becomes 0, which means a switch without a cross-fade.
    out.duration = std::max(0.0f, s.duration);
    out.has_exit_time = s.has_exit_time;
    out.exit_time = s.exit_time;
    out.can_transition_to_self = s.can_transition_to_self;
    return true;
}

AnimatorController& AnimatorController::AddTransition(std::string_view from,
                                                      const TransitionSettings& settings) {
    int f = FindState(from);
    if (f < 0) {
        Log::Error("Animator transition from unknown state '" + std::string(from) + "'");
        return *this;
    }
    Transition t;
    if (Resolve(settings, f, t))
        transitions_.push_back(std::move(t));
    return *this;
}

AnimatorController& AnimatorController::AddAnyStateTransition(const TransitionSettings& settings) {
    Transition t;
    if (!Resolve(settings, -1, t))
        return *this;
    // Keeps any-state transitions ahead of the others: with any-state A and B and own X stored, a
    // new C goes in before X, giving A, B, C, X. With no own transition yet the search returns
    // end() and C is appended.
    auto first_own = std::find_if(transitions_.begin(), transitions_.end(),
                                  [](const Transition& x) { return x.from >= 0; });
    transitions_.insert(first_own, std::move(t));
    return *this;
}

AnimatorController& AnimatorController::SetDefaultState(std::string_view name) {
    // An unknown name keeps the default chosen so far.
    int s = FindState(name);
    if (s < 0)
        Log::Error("Animator default state '" + std::string(name) + "' does not exist");
    else
        default_state_ = s;
    return *this;
}

// An exact, case-sensitive match; the add methods refuse duplicates, so at most one state can fit.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

}  // namespace engine
