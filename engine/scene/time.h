#pragma once
// Game clocks. Scaled time follows time_scale; unscaled time is real frame time.

namespace engine {

class Time {
public:
    /// Scaled seconds of this frame; inside a physics step, the step length.
    float delta() const { return in_physics_step_ ? fixed_delta : delta_; }
    /// Real seconds of this frame, untouched by the time scale.
    float unscaled_delta() const { return unscaled_delta_; }
    /// Scaled seconds since the app started.
    double time() const { return time_; }
    /// Real seconds since the app started.
    double unscaled_time() const { return unscaled_time_; }
    /// Scaled seconds since the current scene finished loading.
    float time_since_level_load() const { return static_cast<float>(time_ - level_load_time_); }
    long frame_count() const { return frame_count_; }
    bool in_physics_step() const { return in_physics_step_; }

    /// Multiplier from real to game time; 0 freezes physics and scaled waits.
    float time_scale = 1.0f;
    /// Physics step length in scaled seconds; 0 or less freezes physics.
    float fixed_delta = 0.02f;
    /// Longest real frame time taken into account; longer hitches are clipped.
    float max_delta = 1.0f / 3.0f;
    /// Most physics steps run in one frame; the rest of a long hitch is dropped.
    int max_steps_per_frame = 10;

private:
    friend class World;
    float delta_ = 0;
    float unscaled_delta_ = 0;
    double time_ = 0;
    double unscaled_time_ = 0;
    double level_load_time_ = 0;
    double accumulator_ = 0;
    long frame_count_ = 0;
    bool in_physics_step_ = false;
};

}  // namespace engine
