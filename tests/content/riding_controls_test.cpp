// The on-screen riding controls: fingers and a scripted timeline both drive the follow camera's
// operations, and the bike's control mode follows whichever device is in use.

#include "content/riding_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cameras/riding_input.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/cameras/camera_fixture.h"

namespace camera_test {
namespace {

using cameras::RideControl;
using engine::Vec2;

class ControlsTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        controls = content::BuildRidingControls(root(), *follow);
        Frame();
        Frame();  // laid out
    }
    Vec2 Centre(const engine::Ref<engine::ui::Button>& b) {
        auto* rect = b->game_object().GetComponent<engine::ui::RectTransform>();
        return rect->ScreenBounds().center();
    }
    content::RidingControls controls;
};

TEST_F(ControlsTest, TwoThumbsHoldThrottleAndSteeringTogether) {
    Down(1, Centre(controls.throttle));
    Down(2, Centre(controls.left));
    Frame();
    EXPECT_EQ(bike->accelFwd, 1);
    EXPECT_EQ(bike->steerAmount, -1);
    EXPECT_EQ(bike->controlMode, vehicle::ControlMode::touch);

    Down(3, Centre(controls.right));  // both sides held cancel out
    Frame();
    EXPECT_EQ(bike->steerAmount, 0);
    Up(2, Centre(controls.left));
    Frame();
    EXPECT_EQ(bike->steerAmount, 1);

    Up(1, Centre(controls.throttle));
    Up(3, Centre(controls.right));
    Down(4, Centre(controls.brake));
    Down(5, Centre(controls.nitro));
    Down(6, Centre(controls.handbrake));
    Frame();
    EXPECT_EQ(bike->accelFwd, 0);
    EXPECT_EQ(bike->steerAmount, 0);
    EXPECT_EQ(bike->accelBack, -1);
    EXPECT_TRUE(bike->shift);
    EXPECT_TRUE(bike->brake);
}

TEST_F(ControlsTest, ViewButtonStepsTheViewAndTheWidgetsAreTheCameras) {
    Tap(1, Centre(controls.view));
    EXPECT_EQ(follow->Switch, 1);
    EXPECT_EQ(follow->theMP.get(), controls.pan.get());
    EXPECT_EQ(follow->BikeUI.speedText.get(), controls.speed.get());
    bike->speed = 88.8f;
    bike->groundSpeed = 88.8f;
    Frame();
    EXPECT_EQ(controls.speed->text, "88");
}

TEST_F(ControlsTest, ScriptedTimelineRidesAsAFingerWould) {
    std::string error;
    auto timeline = engine::InputTimeline::Parse(
        "1.05 control:throttle 1\n"
        "1.05 control:left 1\n"
        "1.20 control:left 0\n"
        "1.20 control:handbrake 1\n"
        "1.30 control:view 1\n"
        "1.35 control:view 0\n"
        "1.40 control:throttle 0\n"
        "1.40 control:handbrake 0\n"
        "1.40 control:brake 1\n",
        error);
    ASSERT_TRUE(timeline) << error;
    // Timeline times count from the start of the run, a few frames ago.
    world.Provide(std::make_unique<engine::ScriptedInput>(world, std::move(*timeline)));
    Run(1.15f - static_cast<float>(world.time().unscaled_time()));
    EXPECT_EQ(bike->accelFwd, 1);
    EXPECT_EQ(bike->steerAmount, -1);
    EXPECT_EQ(bike->controlMode, vehicle::ControlMode::touch);
    Run(0.1f);
    EXPECT_EQ(bike->steerAmount, 0);
    EXPECT_TRUE(bike->brake);
    Run(0.15f);
    EXPECT_EQ(follow->Switch, 1);  // one tap, one step
    Run(0.1f);
    EXPECT_EQ(bike->accelFwd, 0);
    EXPECT_EQ(bike->accelBack, -1);
    EXPECT_FALSE(bike->brake);
}

TEST_F(ControlsTest, KeysTakeOverOnlyWhileNoControlIsHeld) {
    auto& input = *follow->game_object().GetComponent<cameras::RidingInput>();
    input.Press(RideControl::throttle);
    this->input->Queue([](engine::Input& in) { in.SetKey(engine::Key::kUp, true); });
    Frame();
    EXPECT_EQ(bike->controlMode, vehicle::ControlMode::touch);
    input.Release(RideControl::throttle);
    Frame();
    EXPECT_EQ(bike->controlMode, vehicle::ControlMode::simple);
    this->input->Queue([](engine::Input& in) { in.SetKey(engine::Key::kUp, false); });
    Run(1);
    EXPECT_EQ(bike->controlMode, vehicle::ControlMode::simple);  // nothing used: mode kept
    bike->brake = true;  // as the simple mode's Space would leave it
    input.Press(RideControl::nitro);
    Frame();
    EXPECT_EQ(bike->controlMode, vehicle::ControlMode::touch);
    EXPECT_FALSE(bike->brake);
    EXPECT_TRUE(bike->shift);
}

TEST_F(ControlsTest, ResetButtonCallsItsTarget) {
    struct Counter : engine::Cloneable<Counter> {
        int calls = 0;
        bool CallOperation(std::string_view name) override { return name == "ResetCar" && ++calls; }
    };
    auto& counter = world.CreateObject("HUD").AddComponent<Counter>();
    auto& input = *follow->game_object().GetComponent<cameras::RidingInput>();
    input.resetTarget = &counter;
    input.resetOperation = "ResetCar";
    Tap(1, Centre(controls.reset));
    EXPECT_EQ(counter.calls, 1);
}

// A held control looks plainly held: its drawn colour moves by far more than a flicker while a
// finger is on it, and comes back when the finger lifts.
TEST_F(ControlsTest, HeldButtonsLookPressed) {
    for (engine::ui::Button* button :
         {controls.throttle.get(), controls.brake.get(), controls.left.get(), controls.right.get(),
          controls.nitro.get(), controls.handbrake.get()}) {
        SCOPED_TRACE(button->game_object().name);
        auto* image = button->game_object().GetComponent<engine::ui::Image>();
        const engine::Color rest = image->draw_color();
        Down(1, Centre(button));
        Frame();
        const engine::Color held = image->draw_color();
        const float change = std::max(
            {std::fabs(held.r - rest.r), std::fabs(held.g - rest.g), std::fabs(held.b - rest.b)});
        EXPECT_GT(change, 0.4f) << "colour levels: " << change * 255;
        EXPECT_GT(held.a, rest.a);
        Up(1, Centre(button));
        Frame();
        EXPECT_EQ(image->draw_color(), rest);
    }
}

// Each held control draws exactly its rest and held colours, also a rest colour brighter than
// the held one in some channel (a tint derived from their ratio clamped it to another colour).
TEST_F(ControlsTest, ControlsDrawTheirSetColoursAtRestAndHeld) {
    content::RidingControlsSetting s;
    s.button_color = {0.9f, 0.9f, 0.9f, 0.5f};
    s.held_color = {0.95f, 0.6f, 0.1f, 0.8f};
    s.nitro_color = {0.6f, 0.9f, 1, 0.5f};
    s.nitro_held_color = {0.35f, 0.8f, 1, 0.9f};
    content::RidingControls c = content::BuildRidingControls(root(), *follow, s);
    Frame();
    Frame();
    struct Case {
        engine::ui::Button* button;
        engine::Color rest, held;
    };
    for (const Case& k : {Case{c.throttle.get(), s.button_color, s.held_color},
                          Case{c.left.get(), s.button_color, s.held_color},
                          Case{c.handbrake.get(), s.button_color, s.held_color},
                          Case{c.nitro.get(), s.nitro_color, s.nitro_held_color}}) {
        SCOPED_TRACE(k.button->game_object().name);
        auto* image = k.button->game_object().GetComponent<engine::ui::Image>();
        EXPECT_EQ(image->draw_color(), k.rest);
        Down(1, Centre(k.button));
        Frame();
        EXPECT_EQ(image->draw_color(), k.held);
        Up(1, Centre(k.button));
        Frame();
    }
}

// Over the whole rev range the needle stays on the dial's face and never crosses the speed
// digits, their unit or the gear letter.
TEST_F(ControlsTest, RevNeedleSweepsClearOfTheDigits) {
    const engine::ui::RectTransform& needle =
        *controls.needle->game_object().GetComponent<engine::ui::RectTransform>();
    const engine::ui::Rect face =
        controls.dial->game_object().GetComponent<engine::ui::RectTransform>()->ScreenBounds();
    std::vector<engine::ui::Rect> texts;
    for (auto* t : {controls.speed.get(), controls.unit.get(), controls.gear.get()})
        texts.push_back(t->game_object().GetComponent<engine::ui::RectTransform>()->ScreenBounds());
    for (float rpm = 0; rpm <= 8000; rpm += 250) {
        bike->motorRPM = rpm;
        Frame();
        const engine::ui::Rect r = needle.rect();
        for (float along = 0; along <= 1; along += 0.05f)
            for (float x : {r.x, r.x + r.w}) {
                const Vec2 p = needle.LocalToScreen({x, r.y + r.h * along});
                EXPECT_TRUE(face.Contains(p)) << rpm << " rpm";
                for (const engine::ui::Rect& text : texts)
                    EXPECT_FALSE(text.Contains(p))
                        << rpm << " rpm, needle at " << p.x << ", " << p.y;
            }
    }
}

}  // namespace
}  // namespace camera_test
