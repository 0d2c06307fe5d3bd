// Timed routines and delayed calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

struct Timer : Cloneable<Timer> {
    std::vector<std::string> events;
    // Set by the guard in Forever when its coroutine frame is destroyed. Tests must reset it
    // before starting another.
    bool destroyed_local = false;

    Routine Scaled() {
        events.push_back("begin");
        co_await WaitSeconds(1.0f);
        events.push_back("scaled");
    }
    Routine Real() {
        co_await WaitRealSeconds(1.0f);
        events.push_back("real");
    }
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame();
            events.push_back("frame" + std::to_string(i));
        }
    }
    Routine Child() {
        co_await WaitSeconds(0.5f);
        events.push_back("child");
    }
    Routine Parent() {
        // Suspends the parent until the child has finished, so "child" is logged before "parent".
        co_await Child();
        events.push_back("parent");
    }
    Routine Forever() {
        // The loop below never ends, so this destructor can run only when the suspended coroutine
        // is destroyed from outside.
        struct Guard {
            bool* flag;
            ~Guard() { *flag = true; }
        } guard{&destroyed_local};
        for (;;) co_await NextFrame();
    }
    Routine EndOfFrame() {
        co_await WaitEndOfFrame();
        events.push_back("end");
    }
    // Delayed calls arrive here by name. Returning false marks the name as unknown, which ends up
    // as an error line in the log.
    bool CallOperation(std::string_view name) override {
        if (name == "Ping") {
            events.push_back("ping");
            return true;
        }
        return false;
    }
};

struct RoutineTest : ::testing::Test {
    World world;
    // The initializers depend on declaration order: world, then object, then timer.
    GameObject& object = world.CreateObject("t");
    Timer& timer = object.AddComponent<Timer>();
    void Run(float seconds, float dt = 0.1f) {
        // The small slack absorbs float error in the sum, so Run(0.2f) makes two frames of 0.1 and
        // not a third.
        for (float t = 0; t < seconds - 1e-4f; t += dt) world.Frame(dt);
    }
};

TEST_F(RoutineTest, ScaledWaitFreezesAtTimeScaleZeroRealWaitDoesNot) {
    timer.StartRoutine(timer.Scaled());
    timer.StartRoutine(timer.Real());
    EXPECT_EQ(timer.events, std::vector<std::string>{"begin"});  // ran to its first wait at once
    world.time().time_scale = 0;
    Run(2);
    EXPECT_EQ(timer.events, (std::vector<std::string>{"begin", "real"}));
    world.time().time_scale = 1;
    // Slightly over the one second wait, which had made no progress during the two seconds at time
    // scale 0.
    Run(1.05f);
    EXPECT_EQ(timer.events.back(), "scaled");
}

TEST_F(RoutineTest, NextFrameAndChildRoutines) {
    timer.StartRoutine(timer.Frames());
    timer.StartRoutine(timer.Parent());
    world.Frame(0.1f);
    world.Frame(0.1f);
    EXPECT_EQ(timer.events, (std::vector<std::string>{"frame0", "frame1"}));
    // The third frame brings "frame2"; the child's half second ends only later, about the fifth
    // frame.
    Run(1);
    EXPECT_EQ(timer.events,
              (std::vector<std::string>{"frame0", "frame1", "frame2", "child", "parent"}));
}

TEST_F(RoutineTest, StoppedByHandleByHidingAndByDestroying) {
    RoutineHandle h = timer.StartRoutine(timer.Forever());
    EXPECT_TRUE(world.routines().IsRunning(h));
    timer.StopRoutine(h);
    EXPECT_FALSE(world.routines().IsRunning(h));
    EXPECT_TRUE(timer.destroyed_local);  // the frame was destroyed, locals included

    timer.destroyed_local = false;
    h = timer.StartRoutine(timer.Forever());
    object.SetActive(false);
    EXPECT_FALSE(world.routines().IsRunning(h));
    EXPECT_TRUE(timer.destroyed_local);
    EXPECT_FALSE(timer.StartRoutine(timer.Forever()));  // hidden objects start nothing
    object.SetActive(true);

    h = timer.StartRoutine(timer.Scaled());
    world.Destroy(object);
    EXPECT_FALSE(world.routines().IsRunning(h));
    // Destroying outside a frame acts at once, so the routine is gone without another Frame.
    EXPECT_EQ(world.routines().count(), 0u);
}

TEST_F(RoutineTest, DisablingTheComponentKeepsRoutinesRunning) {
    timer.StartRoutine(timer.Scaled());
    // Only hiding or destroying the object stops routines. Disabling the component ends its frame
    // hooks but leaves the wait running.
    timer.SetEnabled(false);
    Run(1.2f);
    EXPECT_EQ(timer.events.back(), "scaled");
}

TEST_F(RoutineTest, EndOfFrameRunsThisFrameAfterRendering) {
    timer.StartRoutine(timer.EndOfFrame());
    world.Frame(0.1f);
    EXPECT_EQ(timer.events, std::vector<std::string>{"end"});
}

TEST_F(RoutineTest, DelayedCallsFireOnceAndCancelByName) {
    timer.Invoke("Ping", 0.25f);
    EXPECT_TRUE(timer.IsInvoking("Ping"));
    Run(0.2f);
    EXPECT_TRUE(timer.events.empty());
    // Due at 0.25: two frames reach 0.2 and fire nothing, the third reaches 0.3 and fires.
    Run(0.1f);
    EXPECT_EQ(timer.events, std::vector<std::string>{"ping"});
    EXPECT_FALSE(timer.IsInvoking("Ping"));
    timer.Invoke("Ping", 0.1f);
    timer.CancelInvoke("Ping");
    Run(0.5f);
    EXPECT_EQ(timer.events.size(), 1u);
    timer.InvokeRepeating("Ping", 0, 0.3f);  // due at +0, +0.3, +0.6, +0.9
    Run(1.0f);
    // One ping from the first call plus four repeats; the cancelled call adds none.
    EXPECT_EQ(timer.events.size(), 5u);
}

TEST_F(RoutineTest, UnknownOperationIsAnErrorLineNotACrash) {
    LogCapture capture;
    timer.Invoke("Nope", 0);
    world.Frame(0.1f);
    EXPECT_TRUE(capture.Contains("Nope"));
}

}  // namespace
