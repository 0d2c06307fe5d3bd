#pragma once
// An engine service that takes part in the frame loop (physics, rendering, audio, device input).
// Services are chosen once at start-up and handed to the world with World::Provide.

namespace engine {

class Subsystem {
public:
    virtual ~Subsystem() = default;
    /// Start of a frame: read devices into the input state.
    virtual void BeginFrame() {}
    /// One physics step of `dt` scaled seconds, after every component's FixedUpdate.
    virtual void PhysicsStep(float /*dt*/) {}
    /// After every LateUpdate: follow the cameras, place the listener, lay out the UI.
    virtual void LateFrame() {}
    /// Draw the frame.
    virtual void Render() {}
};

}  // namespace engine
