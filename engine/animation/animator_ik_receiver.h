#pragma once
// Components on an animator's object that implement this are called in its IK pass: after the
// animated pose is applied and before the goals are solved. Set goals and weights there.

namespace engine {

class Animator;

class AnimatorIKReceiver {
public:
    virtual ~AnimatorIKReceiver() = default;
    virtual void OnAnimatorIK(Animator& animator) = 0;
};

}  // namespace engine
