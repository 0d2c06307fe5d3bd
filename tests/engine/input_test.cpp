// The input state and the scripted timeline.
#include <gtest/gtest.h>

#include "engine/input/scripted_input.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

TEST(Input, PressedAndReleasedLastOneFrame) {
    Input in;
    // Edges such as GetKeyDown are counted from BeginFrame, so it has to run before the frame's
    // SetKey calls.
    in.BeginFrame();
    in.SetKey(Key::kSpace, true);
    EXPECT_TRUE(in.GetKeyDown(Key::kSpace));
    EXPECT_TRUE(in.GetButton("Jump"));
    // The second BeginFrame drops the down edge but keeps the held state, so GetKeyDown turns
    // false while GetKey stays true.
    in.BeginFrame();
    EXPECT_FALSE(in.GetKeyDown(Key::kSpace));
    EXPECT_TRUE(in.GetKey(Key::kSpace));
    in.SetKey(Key::kSpace, false);
    EXPECT_TRUE(in.GetKeyUp(Key::kSpace));
    // An unknown button name reads as not pressed instead of failing.
    EXPECT_FALSE(in.GetButton("Nope"));
}

TEST(Input, KeyAxesEaseAndGamepadOrScriptWins) {
    Input in;
    in.SetKey(Key::kRight, true);
    in.Settle(0.1f);
    // 0.1 s of holding gives 0.3, a rate of 3 per second. The further 1.0 s below would reach 3.3,
    // so the expected 1 also shows the clamp.
    EXPECT_NEAR(in.GetAxis("Horizontal"), 0.3f, 1e-5);
    in.Settle(1.0f);
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1);
    in.SetKey(Key::kRight, false);
    in.SetKey(Key::kLeft, true);
    in.Settle(0.1f);  // reversal snaps through zero
    // Easing on from 1 at the same rate would give 1 - 0.3 = 0.7. Only a restart from zero gives
    // -0.3.
    EXPECT_NEAR(in.GetAxis("Horizontal"), -0.3f, 1e-5);
    in.SetGamepadAxis(GamepadAxis::kLeftY, -0.8f);
    // The stick's Y sign is flipped on its way to the axis: -0.8 on the pad reads as 0.8.
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 0.8f);
    in.SetAxisOverride("Vertical", -0.25f);
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), -0.25f);
    // NAN removes the override. The pad value was kept underneath and shows again without being
    // set a second time.
    in.SetAxisOverride("Vertical", NAN);
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 0.8f);
    EXPECT_EQ(in.GetAxis("Sideways"), 0);
}

TEST(Input, PointersKeepTheirIds) {
    Input in;
    in.BeginFrame();
    in.PushPointer({1, PointerPhase::kDown, {100, 200}});
    in.PushPointer({2, PointerPhase::kDown, {900, 200}});
    in.BeginFrame();
    in.PushPointer({1, PointerPhase::kUp, {110, 200}});
    // A released pointer stays listed until the next BeginFrame, so the frame of the release can
    // still read it. Its down_position keeps the x of the press, 100, not the 110 of the release.
    EXPECT_FALSE(in.pointers().at(1).down);
    EXPECT_TRUE(in.pointers().at(2).down);
    EXPECT_EQ(in.pointers().at(1).down_position.x, 100);
    in.BeginFrame();
    EXPECT_EQ(in.pointers().count(1), 0u);
    EXPECT_EQ(in.pointers().count(2), 1u);
}

TEST(ScriptedInput, ReplaysATimeline) {
    std::string error;
    // The 0.05 line stands after the 0.10 line, yet its event has to be applied first: file order
    // does not decide replay order.
    auto timeline = InputTimeline::Parse(
        "# a ride\n"
        "0.0 key:Up 1\n"
        "0.10 control:throttle 1\n"
        "0.05 axis:Horizontal -0.5\n"
        "\n"
        "0.2 pointer:3 down 10 20\n"
        "0.3 key:Up 0\n",
        error);
    ASSERT_TRUE(timeline) << error;
    World world;
    world.Provide(std::make_unique<ScriptedInput>(world, *timeline));
    // The frames add up to 0.05, 0.10, 0.20 and 0.30 s. An event due exactly at a frame's time is
    // expected within that frame.
    world.Frame(0.05f);
    EXPECT_TRUE(world.input().GetKey(Key::kUp));
    EXPECT_FLOAT_EQ(world.input().GetAxis("Horizontal"), -0.5f);
    EXPECT_FALSE(world.input().GetControl("throttle"));
    world.Frame(0.05f);
    EXPECT_TRUE(world.input().GetControl("throttle"));
    EXPECT_TRUE(world.input().GetControlDown("throttle"));
    world.Frame(0.1f);
    ASSERT_EQ(world.input().pointer_events().size(), 1u);
    EXPECT_EQ(world.input().pointer_events()[0].id, 3);
    world.Frame(0.1f);
    EXPECT_FALSE(world.input().GetKey(Key::kUp));
}

TEST(ScriptedInput, MalformedLinesNameTheLine) {
    struct Case {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"0 key:Up 1\nfoo key:Up 1\n", "line 2"},
        {"0 key:Warp 1\n", "unknown key"},
        {"0 key:Up 2\n", "0 or 1"},
        {"0 axis:Horizontal 3\n", "-1"},
        {"0 pointer:x down 1 2\n", "whole number"},
        {"0 pointer:1 hover 1 2\n", "phase"},
        {"0 pointer:1 down 1\n", "down|move|up"},
        {"-1 key:Up 1\n", "bad time"},
        {"0 Up 1\n", "kind"},
        {"0 key:Up\n", "time target value"},
        {"0 wheel:x 1\n", "unknown target kind"},
        {"1e999 key:Up 1\n", "bad time"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(InputTimeline::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
    }
}

}  // namespace
