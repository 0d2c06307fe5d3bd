// The fixed physics step, time scale and the clocks components read.
#include <gtest/gtest.h>

#include "engine/scene/world.h"

using namespace engine;

namespace {

// Reads the same delta() from both callbacks, to show that its value depends on which one is
// running.
struct StepCounter : Cloneable<StepCounter> {
    int steps = 0;
    float step_delta = 0;
    float frame_delta = 0;
    void FixedUpdate() override {
        ++steps;
        step_delta = world().time().delta();
    }
    void Update() override { frame_delta = world().time().delta(); }
};

// world must stay declared before counter, because counter's initialiser uses it.
struct Fixture {
    World world;
    StepCounter& counter = world.CreateObject("c").AddComponent<StepCounter>();
};

TEST(FrameLoop, StepsFromAnAccumulatorOfScaledTime) {
    // At half speed each 0.02 s frame adds 0.01 s, so every second frame takes a step: 5 in 10. At
    // 0.1 a frame adds 0.002 s, and 100 frames give 0.2 / 0.02 = 10. The counts are exact, so
    // rounding in the sum must not lose a step.
    struct Case {
        float step, scale, frame;
        int frames, expected_steps;
    } cases[] = {
        {0.02f, 1, 0.02f, 10, 10},
        {0.02f, 1, 1.0f / 60, 60, 50},  // 1 s of 60 Hz frames: 50 steps
        {0.02f, 0.5f, 0.02f, 10, 5},    // slow motion
        {0.02f, 0.1f, 0.02f, 100, 10},
        {0.01f, 1, 0.02f, 5, 10},  // shorter step: two a frame
        {0.02f, 0, 0.02f, 10, 0},  // frozen
        {0.0f, 1, 0.02f, 10, 0},   // step length 0 freezes physics, no hang
        {-1.0f, 1, 0.02f, 10, 0},
    };
    for (auto& c : cases) {
        // A fresh world for each case, so no leftover time carries over from the one before.
        Fixture f;
        f.world.time().fixed_delta = c.step;
        f.world.time().time_scale = c.scale;
        for (int i = 0; i < c.frames; ++i) f.world.Frame(c.frame);
        EXPECT_EQ(f.counter.steps, c.expected_steps) << "step " << c.step << " scale " << c.scale;
    }
}

TEST(FrameLoop, LongHitchIsBoundedAndClocksAreReadable) {
    Fixture f;
    f.world.time().max_delta = 1.0f / 3;
    f.world.time().max_steps_per_frame = 10;
    // The 5 s are first cut to 1/3 s, which would still be 16 steps of 0.02 s, so the limit of 10
    // matters as well.
    f.world.Frame(5.0f);
    EXPECT_LE(f.counter.steps, 10);
    EXPECT_FLOAT_EQ(f.counter.step_delta, 0.02f);  // delta inside a step is the step
    EXPECT_FLOAT_EQ(f.counter.frame_delta, 1.0f / 3);
    EXPECT_FLOAT_EQ(f.world.time().unscaled_delta(), 5.0f);
    f.world.time().time_scale = 0;
    f.world.Frame(0.1f);
    EXPECT_FLOAT_EQ(f.counter.frame_delta, 0);
    // 5 + 0.1: this clock ignores both max_delta and a time scale of 0.
    EXPECT_NEAR(f.world.time().unscaled_time(), 5.1, 1e-6);
}

TEST(FrameLoop, BadFrameTimesCountAsNothing) {
    Fixture f;
    f.world.Frame(-1);
    // NaN compares false with everything, so a plain "less than zero" check would let it through,
    // and once added to a clock it would stay there.
    f.world.Frame(NAN);
    f.world.time().time_scale = NAN;
    f.world.Frame(0.1f);
    EXPECT_EQ(f.counter.steps, 0);
    EXPECT_EQ(f.world.time().time(), 0);
}

TEST(FrameLoop, TimeSinceLevelLoadRestartsWithEachScene) {
    World world;
    world.scenes().Register(0, "empty", [](World&) {});
    world.LoadScene(0);
    for (int i = 0; i < 10; ++i) world.Frame(0.1f);
    EXPECT_NEAR(world.time().time_since_level_load(), 1.0f, 1e-4);
    world.LoadScene(0);  // outside a frame: at once
    // Without the restart this frame would bring the clock to 1.1 rather than 0.1.
    world.Frame(0.1f);
    EXPECT_NEAR(world.time().time_since_level_load(), 0.1f, 1e-4);
}

}  // namespace
