#pragma once
// The state machine an Animator runs: parameters, states (a clip, or a 1D blend of clips by a
// float parameter) and transitions on parameter conditions. Plain data, built once in code and
// shared by every animator that uses it (a bike template's copies share their rider's machine).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"

namespace engine {

enum class ParameterType { kFloat, kInt, kBool, kTrigger };

/// How a condition tests its parameter; kIf/kIfNot for bools and triggers, the rest for numbers.
enum class ConditionMode { kIf, kIfNot, kGreater, kLess, kEquals, kNotEqual };

struct Condition {
    std::string parameter;
    ConditionMode mode = ConditionMode::kIf;
    float threshold = 0;  // compared with a float or int parameter
};

/// A transition's settings; every condition must hold (none: only the exit time decides).
struct TransitionSettings {
    std::string to = {};  // destination state name
    std::vector<Condition> conditions = {};
    /// Cross-fade length in seconds; 0 switches at once.
    float duration = 0.1f;
    /// When set the transition waits until the state's normalised time reaches exit_time.
    bool has_exit_time = false;
    /// Normalised time (1 = one pass of the state) the transition waits for.
    float exit_time = 1.0f;
    /// Any-state transitions only: may re-enter the state already playing.
    bool can_transition_to_self = false;
};

/// One clip of a blend state, placed at `threshold` on the blend parameter's axis.
struct BlendMotion {
    float threshold = 0;
    std::shared_ptr<const AnimationClip> clip;
};

class AnimatorController {
public:
    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::kFloat;
        float default_value = 0;  // ints and bools (0/1) too
    };
    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;  // may be empty: the state writes rest values
        int blend_parameter = -1;                   // >= 0: a 1D blend over `blend`
        std::vector<BlendMotion> blend;             // sorted by threshold
        float speed = 1;
    };
    struct ResolvedCondition {
        int parameter = -1;
        ConditionMode mode = ConditionMode::kIf;
        float threshold = 0;
    };
    struct Transition {
        int from = -1;  // -1: from any state
        int to = -1;
        std::vector<ResolvedCondition> conditions;
        float duration = 0.1f;
        bool has_exit_time = false;
        float exit_time = 1;
        bool can_transition_to_self = false;
    };

    AnimatorController& AddFloat(std::string name, float default_value = 0);
    AnimatorController& AddInt(std::string name, int default_value = 0);
    AnimatorController& AddBool(std::string name, bool default_value = false);
    AnimatorController& AddTrigger(std::string name);

    /// A state playing `clip` (may be null). The first state added is the default one.
    AnimatorController& AddState(std::string name, std::shared_ptr<const AnimationClip> clip,
                                 float speed = 1);
    /// A state blending `motions` by float parameter `parameter` (which must exist).
    AnimatorController& AddBlendState(std::string name, std::string_view parameter,
                                      std::vector<BlendMotion> motions, float speed = 1);
    /// A transition from state `from`; its states and parameters must exist already.
    AnimatorController& AddTransition(std::string_view from, const TransitionSettings& settings);
    /// A transition checked whatever state is playing, before the state's own ones.
    AnimatorController& AddAnyStateTransition(const TransitionSettings& settings);
    AnimatorController& SetDefaultState(std::string_view name);

    /// Index of a state or parameter, or -1.
    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }
    /// -1 when there are no states.
    int default_state() const { return default_state_; }

private:
    AnimatorController& AddParameter(std::string name, ParameterType type, float value);
    bool Resolve(const TransitionSettings& settings, int from, Transition& out) const;

    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;  // any-state ones first, each group in the order added
    int default_state_ = -1;
};

}  // namespace engine
