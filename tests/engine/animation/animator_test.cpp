/*
 * Steps an Animator through a World in fixed 0.02 s frames and reads the outcome back from the
 * object's transform, its parameters and its current state. Many of the clips hold one constant x,
 * so the position alone tells which state, or which mix of states, posed the object. A test fills
 * the shared controller first and then adds the Animator, which enters the first state added;
 * after that the test sets parameters and runs frames. Clips with motion or events are used where
 * the passing of clip time is what gets measured.
 */
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "tests/engine/animation/tint_probe.h"

using namespace engine;
using wheelie_test::OperationLog;

namespace {

constexpr float kDt = 1.0f / 50;

/// A clip that holds the object at x = `x`.
std::shared_ptr<AnimationClip> HoldX(const char* name, float x, float length = 1,
                                     bool loop = true) {
    auto clip = std::make_shared<AnimationClip>(name, loop);
    // Two equal keys keep x constant while still giving the clip a length, which exit times are
    // measured against. The empty path addresses the animated object itself.
    clip->Position("", {{0, {x, 0, 0}}, {length, {x, 0, 0}}});
    return clip;
}

struct AnimatorFixture : ::testing::Test {
    World world;
    GameObject& object = world.CreateObject("rider");
    std::shared_ptr<AnimatorController> machine = std::make_shared<AnimatorController>();

    // Call this once the states and transitions are in place. The frame it runs lets the animator
    // enter its first state, so up to one frame of clip time may have gone by when it returns.
    Animator& Start() {
        auto& a = object.AddComponent<Animator>(machine);
        world.Frame(kDt);
        return a;
    }
    void Run(float seconds) {
        // The small margin absorbs rounding in the summed steps. Run(0.5f) makes 25 frames;
        // without the margin, a sum landing just below 0.5 would add a 26th.
        for (float t = 0; t < seconds - 1e-5f; t += kDt) world.Frame(kDt);
    }
    float x() const { return object.transform().local_position().x; }
};

TEST_F(AnimatorFixture, TriggerFiresItsTransitionOnceAndIsConsumed) {
    machine->AddTrigger("Brake");
    machine->AddState("Ride", HoldX("ride", 0));
    machine->AddState("Brake", HoldX("brake", 1, 0.2f, false));
    machine->AddTransition("Ride", {.to = "Brake", .conditions = {{"Brake"}}, .duration = 0});
    // Exit time counts in clip lengths, so 1 means the end of the clip, 0.2 s after entry. With no
    // condition listed, the exit time alone leads back to Ride.
    machine->AddTransition("Brake",
                           {.to = "Ride", .duration = 0, .has_exit_time = true, .exit_time = 1});
    Animator& a = Start();
    EXPECT_TRUE(a.IsInState("Ride"));

    a.SetTrigger("Brake");
    EXPECT_TRUE(a.GetBool("Brake"));
    world.Frame(kDt);
    EXPECT_TRUE(a.IsInState("Brake"));
    EXPECT_FLOAT_EQ(x(), 1.0f) << "the new state is posed in the frame it starts";
    EXPECT_FALSE(a.GetBool("Brake")) << "consumed by the transition";

    // 100 frames last 2 s, ten times the Brake clip, so a trigger left set would show up as a new
    // entry. was_brake starts true so that the visit already under way is not counted.
    int entries = 0;
    bool was_brake = true;
    for (int i = 0; i < 100; ++i) {
        world.Frame(kDt);
        if (a.IsInState("Brake") && !was_brake)
            ++entries;
        was_brake = a.IsInState("Brake");
    }
    EXPECT_TRUE(a.IsInState("Ride"));
    EXPECT_EQ(entries, 0) << "a consumed trigger does not fire again";
}

TEST_F(AnimatorFixture, TriggerWaitsWhileNoTransitionCanTakeItAndResetClearsIt) {
    machine->AddTrigger("Go");
    machine->AddBool("ready");
    machine->AddState("Idle", HoldX("idle", 0));
    machine->AddState("Run", HoldX("run", 1));
    // Both conditions must hold in the same frame. While "ready" is false the trigger stays set
    // instead of being used up by a half-met transition.
    machine->AddTransition("Idle", {.to = "Run", .conditions = {{"Go"}, {"ready"}}, .duration = 0});
    Animator& a = Start();
    a.SetTrigger("Go");
    Run(0.5f);
    EXPECT_TRUE(a.IsInState("Idle"));
    EXPECT_TRUE(a.GetBool("Go")) << "no transition took it";
    // The reset has to come before "ready" turns true, or the waiting trigger would complete the
    // pair and start Run on the next frame.
    a.ResetTrigger("Go");
    a.SetBool("ready", true);
    Run(0.5f);
    EXPECT_TRUE(a.IsInState("Idle"));
    a.SetTrigger("Go");
    world.Frame(kDt);
    EXPECT_TRUE(a.IsInState("Run"));
}

TEST_F(AnimatorFixture, BoolKeepsItsStateUntilChanged) {
    machine->AddBool("speedup");
    machine->AddState("Sit", HoldX("sit", 0));
    machine->AddState("LeanForward", HoldX("lean", 1));
    machine->AddTransition("Sit",
                           {.to = "LeanForward", .conditions = {{"speedup"}}, .duration = 0});
    machine->AddTransition(
        "LeanForward",
        {.to = "Sit", .conditions = {{"speedup", ConditionMode::kIfNot}}, .duration = 0});
    Animator& a = Start();
    a.SetBool("speedup", true);
    // If the bool were used up, the kIfNot transition would take the object back to Sit during
    // these frames.
    Run(3);
    EXPECT_TRUE(a.GetBool("speedup")) << "unlike a trigger, a bool is not consumed";
    EXPECT_TRUE(a.IsInState("LeanForward"));
    EXPECT_FLOAT_EQ(x(), 1.0f);
    a.SetBool("speedup", false);
    world.Frame(kDt);
    EXPECT_TRUE(a.IsInState("Sit"));
    EXPECT_FLOAT_EQ(x(), 0.0f);
}

TEST_F(AnimatorFixture, FloatBlendsBetweenTwoClips) {
    machine->AddFloat("right");
    // With thresholds at -1 and 1, x comes out as twice the parameter. For 0.5 the blend is three
    // quarters of the way across: -2 * 0.25 + 2 * 0.75 = 1. Parameters beyond the ends are
    // clamped, so 3 gives 2 and -7 gives -2.
    machine->AddBlendState("Lean", "right", {{-1, HoldX("left", -2)}, {1, HoldX("right", 2)}});
    Animator& a = Start();
    const std::pair<float, float> cases[] = {{0, 0}, {0.5f, 1}, {-0.25f, -0.5f},
                                             {1, 2}, {3, 2},    {-7, -2}};
    for (auto [param, expected] : cases) {
        a.SetFloat("right", param);
        world.Frame(kDt);
        EXPECT_NEAR(x(), expected, 1e-4f) << "right = " << param;
    }
}

TEST_F(AnimatorFixture, BlendMixesChannelsOneClipLeavesOutWithRest) {
    machine->AddFloat("w");
    auto lift = std::make_shared<AnimationClip>("lift", true);
    lift->Position("", {{0, {0, 4, 0}}, {1, {0, 4, 0}}});
    machine->AddBlendState("Mix", "w", {{0, HoldX("x", 2)}, {1, lift}});
    object.transform().SetLocalPosition({0, 0, 0});
    Animator& a = Start();
    // At 0.5 both clips weigh half, so (2, 0, 0) and (0, 4, 0) mix to (1, 2, 0).
    a.SetFloat("w", 0.5f);
    world.Frame(kDt);
    EXPECT_NEAR(object.transform().local_position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(object.transform().local_position().y, 2.0f, 1e-4f);
}

TEST_F(AnimatorFixture, TransitionCrossFadesOverItsDuration) {
    machine->AddBool("go");
    machine->AddState("A", HoldX("a", 0));
    machine->AddState("B", HoldX("b", 2));
    machine->AddTransition("A", {.to = "B", .conditions = {{"go"}}, .duration = 0.5f});
    Animator& a = Start();
    a.SetBool("go", true);
    world.Frame(kDt);  // transition starts
    EXPECT_TRUE(a.in_transition());
    // This makes 13 frames, 0.26 s into a fade of 0.5 s, so x is near 2 * 0.52 = 1.04. The
    // tolerance of 0.05 covers the step beyond the midpoint.
    Run(0.25f);
    EXPECT_NEAR(x(), 1.0f, 0.05f);
    Run(0.3f);
    EXPECT_FALSE(a.in_transition());
    EXPECT_FLOAT_EQ(x(), 2.0f);
}

TEST_F(AnimatorFixture, ExitTimeAndAnyStateTransitions) {
    machine->AddTrigger("Hit");
    machine->AddState("Intro", HoldX("intro", 0, 0.5f, false));
    machine->AddState("Loop", HoldX("loop", 1));
    machine->AddState("Flinch", HoldX("flinch", 5, 0.2f, false));
    machine->AddTransition("Intro",
                           {.to = "Loop", .duration = 0, .has_exit_time = true, .exit_time = 1});
    machine->AddTransition("Flinch", {.to = "Loop", .duration = 0, .has_exit_time = true});
    // Loop has no transitions of its own, so only this one can take the object out of it when
    // "Hit" is set.
    machine->AddAnyStateTransition({.to = "Flinch", .conditions = {{"Hit"}}, .duration = 0});
    Animator& a = Start();
    // About 0.42 s have passed after this, short of the 0.5 s Intro clip; the next 10 frames carry
    // it past the end.
    Run(0.4f);
    EXPECT_TRUE(a.IsInState("Intro"));
    Run(0.2f);
    EXPECT_TRUE(a.IsInState("Loop"));
    a.SetTrigger("Hit");
    world.Frame(kDt);
    EXPECT_TRUE(a.IsInState("Flinch"));
    EXPECT_FLOAT_EQ(x(), 5.0f);
    Run(0.3f);
    EXPECT_TRUE(a.IsInState("Loop"));
}

TEST_F(AnimatorFixture, PlayPosesAtOnceAndChannelsLeftOutReturnToRest) {
    // Set before the animator is added, so that (0, 3, 0) is the rest pose the channels return to.
    object.transform().SetLocalPosition({0, 3, 0});
    auto wobble = std::make_shared<AnimationClip>("wobble", true);
    wobble->Position("", {{0, {1, 3, 0}}, {1, {1, 3, 0}}});
    // A state may have no clip. Entering it drives no channel, which is why x falls back to its
    // rest value below.
    machine->AddState("No Shake", nullptr);
    machine->AddState("Camera Shake", wobble);
    Animator& a = Start();
    ASSERT_TRUE(a.Play("Camera Shake"));
    EXPECT_FLOAT_EQ(x(), 1.0f) << "posed without waiting for the frame";
    a.Play("No Shake");
    EXPECT_FLOAT_EQ(x(), 0.0f);
    EXPECT_FLOAT_EQ(object.transform().local_position().y, 3.0f);
    LogCapture log;
    EXPECT_FALSE(a.Play("Missing"));
    EXPECT_TRUE(log.Contains("Missing"));
}

TEST_F(AnimatorFixture, DisabledOrStoppedAnimatorHoldsThePose) {
    auto move = std::make_shared<AnimationClip>("move");
    // x equals the clip time in seconds, so reading the position reads the play head.
    move->Position("", {{0, {0, 0, 0}}, {1, {1, 0, 0}}});
    machine->AddState("Move", move);
    Animator& a = Start();
    Run(0.5f);
    float before = x();
    a.SetEnabled(false);
    Run(0.3f);
    EXPECT_FLOAT_EQ(x(), before);
    a.SetEnabled(true);
    a.speed = 0;
    Run(0.3f);
    EXPECT_NEAR(x(), before, 1e-5f);
    // Five frames at double speed advance 0.1 * 2 = 0.2 s. The time spent disabled or at speed 0
    // is not made up.
    a.speed = 2;
    Run(0.1f);
    EXPECT_NEAR(x(), before + 0.2f, 1e-3f);
}

TEST_F(AnimatorFixture, UnscaledAnimatorRunsWhileTheGameIsPaused) {
    auto move = std::make_shared<AnimationClip>("move");
    move->Position("", {{0, {0, 0, 0}}, {1, {1, 0, 0}}});
    machine->AddState("Move", move);
    Animator& a = Start();
    // Start has already run one unscaled-down frame, which may have moved x by 0.02; hence a small
    // bound below and not zero.
    world.time().time_scale = 0;
    Run(0.5f);
    EXPECT_LT(x(), 0.05f);
    a.unscaled_time = true;
    Run(0.5f);
    EXPECT_GT(x(), 0.45f);
}

TEST_F(AnimatorFixture, EventsCallTheObjectsOperationOncePerPass) {
    auto& ops = object.AddComponent<OperationLog>();
    auto beats = std::make_shared<AnimationClip>("countdown");
    // The clip animates nothing, so its length has to be set by hand. The last event sits exactly
    // on the end and must still fire.
    beats->SetLength(4)
        .AddEvent(0, "IncreaseText")
        .AddEvent(1, "IncreaseText")
        .AddEvent(2, "IncreaseText")
        .AddEvent(3, "IncreaseText")
        .AddEvent(4, "HideText");
    machine->AddState("Count", beats);
    // Raises the limit on a frame's delta so that the long frames below count in full.
    world.time().max_delta = 10;
    Start();
    EXPECT_EQ(ops.Count("IncreaseText"), 1) << "the beat at 0 fires on entry";
    world.Frame(2.5f);  // a hitch jumps over the beats at 1 and 2
    EXPECT_EQ(ops.Count("IncreaseText"), 3);
    // Goes from about 2.5 s past the end at 4, crossing the beat at 3 and the final event in one
    // frame.
    world.Frame(2.0f);
    EXPECT_EQ(ops.Count("IncreaseText"), 4);
    EXPECT_EQ(ops.Count("HideText"), 1);
    Run(2);
    EXPECT_EQ(ops.Count("IncreaseText"), 4) << "a once clip never repeats its events";
    EXPECT_EQ(ops.Count("HideText"), 1);
}

TEST_F(AnimatorFixture, LoopingEventFiresEachPassAndOnFramesThatSkipIt) {
    auto& ops = object.AddComponent<OperationLog>();
    auto loop = std::make_shared<AnimationClip>("loop", true);
    loop->SetLength(1).AddEvent(0.5f, "Tick");
    machine->AddState("Loop", loop);
    world.time().max_delta = 10;
    // Added without Start, whose extra 0.02 s frame would shift the running totals noted below.
    object.AddComponent<Animator>(machine);
    world.Frame(0.3f);
    EXPECT_EQ(ops.Count("Tick"), 0);
    world.Frame(0.4f);  // 0.7
    EXPECT_EQ(ops.Count("Tick"), 1);
    // Wraps past the loop's end but stops short of the next tick, due at 1.5.
    world.Frame(0.7f);  // 1.4
    EXPECT_EQ(ops.Count("Tick"), 1);
    world.Frame(0.2f);  // 1.6
    EXPECT_EQ(ops.Count("Tick"), 2);
    world.Frame(2.0f);  // 3.6: passes 2 and 3
    EXPECT_EQ(ops.Count("Tick"), 4);
}

TEST_F(AnimatorFixture, UnknownParameterLogsOnceAndReadsZero) {
    machine->AddState("Idle", HoldX("idle", 0));
    Animator& a = Start();
    LogCapture log;
    a.SetFloat("speed", 3);
    a.SetFloat("speed", 4);
    EXPECT_EQ(a.GetFloat("speed"), 0.0f);
    EXPECT_EQ(log.CountContaining("'speed'"), 1);
}

TEST_F(AnimatorFixture, CopiesShareTheMachineButNotThePlayState) {
    machine->AddBool("b");
    machine->AddState("A", HoldX("a", 0));
    machine->AddState("B", HoldX("b", 1));
    machine->AddTransition("A", {.to = "B", .conditions = {{"b"}}, .duration = 0});
    Animator& a = Start();
    a.SetBool("b", true);
    world.Frame(kDt);
    // Copied while the original is in B with "b" set. Had the bool come along, the copy would have
    // left A on its first frame.
    GameObject& copy = world.Instantiate(object);
    world.Frame(kDt);
    Animator* b = copy.GetComponent<Animator>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->controller(), a.controller());
    EXPECT_TRUE(b->IsInState("A"));
    EXPECT_FALSE(b->GetBool("b"));
}

}  // namespace
