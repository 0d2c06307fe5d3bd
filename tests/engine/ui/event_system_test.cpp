/*
 * Feeds touches, keys and gamepad buttons into a canvas of widgets and checks which widget hears
 * of them and in what order. Most tests build their widgets, attach a Recorder, send input through
 * the fixture and compare the whole log, so a missing, extra or reordered event fails. The order
 * in which widgets are created matters, because later siblings lie on top and take the pointer
 * first. Positions assume a 1920×1080 window, where canvas units equal pixels, unless a test sets
 * another size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/drag_surface.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::Vec2;
using engine::ui::Button;
using engine::ui::DragSurface;
using engine::ui::RectSpec;

// Records every callback of a button as "name:event".
struct Recorder {
    // One list for all watched widgets, in call order, so the order between widgets is checked
    // too.
    std::vector<std::string> events;
    void Watch(Button& b, const std::string& name) {
        // The callbacks hold this recorder's address and their own copy of the name, so the
        // recorder must stay in place for as long as they can fire.
        b.on_pointer_down.Add([this, name] { events.push_back(name + ":down"); });
        b.on_pointer_up.Add([this, name] { events.push_back(name + ":up"); });
        b.on_click.Add([this, name] { events.push_back(name + ":click"); });
    }
    void Watch(DragSurface& d, const std::string& name) {
        d.on_pointer_down.Add([this, name](auto&) { events.push_back(name + ":down"); });
        d.on_pointer_up.Add([this, name](auto&) { events.push_back(name + ":up"); });
        d.on_begin_drag.Add([this, name](auto&) { events.push_back(name + ":begin"); });
        d.on_drag.Add([this, name](auto&) { events.push_back(name + ":drag"); });
        d.on_end_drag.Add([this, name](auto&) { events.push_back(name + ":end"); });
    }
};

using Events = std::vector<std::string>;

class EventSystemTest : public wheelie_test::UiTest {
protected:
    // Throttle at the bottom right, brake at the bottom left (200×200 each).
    Button& throttle() {
        // Created on the first call, so a test decides the stacking by when it first asks: a drag
        // surface made before this call ends up underneath the button. Later calls return the same
        // button.
        if (!throttle_) throttle_ = &engine::ui::CreateButton(root(), "throttle", RectSpec::At({1, 1}, {-50, -50}, {200, 200}), "");
        return *throttle_;
    }
    Button& brake() {
        if (!brake_) brake_ = &engine::ui::CreateButton(root(), "brake", RectSpec::At({0, 1}, {50, -50}, {200, 200}), "");
        return *brake_;
    }
    // The button's centre. The offset of 50 is measured between the corners of button and canvas,
    // so the button spans x 1670 to 1870, and its middle is 1920 - 50 - 100 = 1770.
    static constexpr Vec2 kThrottle{1920 - 150, 1080 - 150};
    static constexpr Vec2 kBrake{150, 1080 - 150};
    Recorder rec;

private:
    Button* throttle_ = nullptr;
    Button* brake_ = nullptr;
};

TEST_F(EventSystemTest, TwoFingersOnTwoButtonsEachGetTheirOwnDownAndUp) {
    rec.Watch(throttle(), "throttle");
    rec.Watch(brake(), "brake");
    Down(1, kThrottle);
    Frame();
    Down(2, kBrake);
    Frame();
    EXPECT_TRUE(throttle().pressed());
    EXPECT_TRUE(brake().pressed());
    EXPECT_EQ(rec.events, (Events{"throttle:down", "brake:down"}));

    // The first finger slides off its button and lifts: its button is released, the other stays held.
    Move(1, {960, 300});
    Up(1, {960, 300});
    Frame();
    EXPECT_FALSE(throttle().pressed());
    EXPECT_TRUE(brake().pressed());
    // Up without a click, because the finger lifted away from the button. The brake below is
    // released in place and gets both.
    EXPECT_EQ(rec.events, (Events{"throttle:down", "brake:down", "throttle:up"}));

    Up(2, kBrake);
    Frame();
    EXPECT_EQ(rec.events, (Events{"throttle:down", "brake:down", "throttle:up", "brake:up", "brake:click"}));
    EXPECT_FALSE(brake().pressed());
}

TEST_F(EventSystemTest, AFingerKeepsItsWidgetWhateverItCrosses) {
    rec.Watch(throttle(), "throttle");
    rec.Watch(brake(), "brake");
    // Down on the brake, slide over the throttle and lift there: only the brake hears of it.
    Down(3, kBrake);
    // No Frame separates press, slide and lift, so a gesture that fits into one frame must still
    // be handled step by step.
    Move(3, kThrottle);
    Up(3, kThrottle);
    Frame();
    EXPECT_EQ(rec.events, (Events{"brake:down", "brake:up"}));
}

TEST_F(EventSystemTest, DragStartedOnTheDragSurfaceNeverClicksAButton) {
    auto& surface = engine::ui::CreateDragSurface(root(), "pan");  // full screen, under the buttons
    rec.Watch(surface, "pan");
    rec.Watch(throttle(), "throttle");
    Down(1, {960, 540});
    Frame();
    Move(1, {1200, 700});
    Frame();
    Move(1, kThrottle);
    Frame();
    Up(1, kThrottle);
    Frame();
    // The first move passes the threshold and gives both begin and drag; the second gives just a
    // drag. On the lift, up comes before end, and the throttle under the finger hears nothing.
    EXPECT_EQ(rec.events, (Events{"pan:down", "pan:begin", "pan:drag", "pan:drag", "pan:up", "pan:end"}));
    EXPECT_FALSE(surface.dragging());
}

TEST_F(EventSystemTest, DragPositionsAreWindowPixels) {
    world.input().SetScreenSize({1280, 720});
    auto& surface = engine::ui::CreateDragSurface(root(), "pan");
    std::vector<Vec2> begin, drag;
    surface.on_begin_drag.Add([&](const engine::ui::PointerEventData& e) { begin.push_back(e.position); });
    surface.on_drag.Add([&](const engine::ui::PointerEventData& e) { drag.push_back(e.delta); });
    Down(0, {100, 100});
    Move(0, {103, 100});  // under the threshold (about 6.7 pixels at 720 high): still a tap
    Frame();
    EXPECT_TRUE(begin.empty());
    Move(0, {140, 120});
    Move(0, {150, 125});
    Frame();
    ASSERT_EQ(begin.size(), 1u);
    // The drag begins where the threshold was crossed, not where the finger went down.
    EXPECT_EQ(begin[0], (Vec2{140, 120}));
    // The first delta runs from the last move, not from the press: 140 - 103 = 37 and 120 - 100 =
    // 20. The 3 pixels of wobble before it are not reported, so the deltas add up to 47 across,
    // not 50.
    EXPECT_EQ(drag, (std::vector<Vec2>{{37, 20}, {10, 5}}));
}

TEST_F(EventSystemTest, PressOnAButtonInsideADragSurfaceBecomesADragPastTheThreshold) {
    // A scrolling list: buttons are children of the drag surface.
    auto& surface = engine::ui::CreateDragSurface(root(), "list");
    auto& item = engine::ui::CreateButton(surface.game_object(), "item", RectSpec::At({0.5f, 0.5f}, {}, {300, 100}), "");
    rec.Watch(surface, "list");
    rec.Watch(item, "item");

    Down(1, {960, 540});
    Move(1, {964, 540});  // a wobble below the threshold is still a tap
    Up(1, {964, 540});
    Frame();
    EXPECT_EQ(rec.events, (Events{"item:down", "item:up", "item:click"}));

    rec.events.clear();
    Down(1, {960, 540});
    // The item spans y 490 to 590, so the finger is still over it at 580. It is the 40 pixels
    // travelled, not leaving the button, that turn the press into a drag.
    Move(1, {960, 580});
    Up(1, {960, 540});  // even lifted back over the item
    Frame();
    // The item took the press, so the list gets no down of its own, just the drag. The item still
    // gets its up, so it isn't left pressed, but no click. Lifting at another position adds no
    // further drag.
    EXPECT_EQ(rec.events, (Events{"item:down", "list:begin", "list:drag", "item:up", "list:end"}));
}

TEST_F(EventSystemTest, NonInteractableButtonGetsNothingAndLetsThePointerThrough) {
    auto& surface = engine::ui::CreateDragSurface(root(), "pan");
    rec.Watch(surface, "pan");
    rec.Watch(throttle(), "throttle");
    throttle().interactable = false;
    // The surface was created first and lies below, so it receives the tap that the disabled
    // button passes on.
    Tap(1, kThrottle);
    Frame();
    EXPECT_EQ(rec.events, (Events{"pan:down", "pan:up"}));
    EXPECT_FALSE(throttle().pressed());
    // Keyboard submit does not press it either.
    throttle().Press();
    EXPECT_EQ(rec.events.size(), 2u);
    // Greyed out: the disabled tint reaches its graphic.
    EXPECT_EQ(throttle().graphic()->state_tint(), throttle().colors.disabled);

    throttle().interactable = true;
    Tap(1, kThrottle);
    EXPECT_EQ(rec.events, (Events{"pan:down", "pan:up", "throttle:down", "throttle:up", "throttle:click"}));
}

TEST_F(EventSystemTest, HiddenWidgetsTakeNothing) {
    rec.Watch(throttle(), "throttle");
    auto& group = engine::ui::CreateUiObject(root(), "hud", RectSpec::Fill());
    // Same rectangle as the throttle and created later, so it would win the tap if it were shown.
    // Its own active flag is left alone: switching off the parent has to be enough.
    auto& hidden = engine::ui::CreateButton(group, "hidden", RectSpec::At({1, 1}, {-50, -50}, {200, 200}), "");
    rec.Watch(hidden, "hidden");
    group.SetActive(false);
    Tap(1, kThrottle);
    EXPECT_EQ(rec.events, (Events{"throttle:down", "throttle:up", "throttle:click"}));

    // A shown backdrop over the button blocks it (a modal prompt); hidden, it blocks nothing.
    rec.events.clear();
    auto& backdrop = engine::ui::CreateImage(root(), "backdrop", RectSpec::Fill(), {0, 0, 0, 0.5f});
    Tap(1, kThrottle);
    EXPECT_TRUE(rec.events.empty());
    backdrop.game_object().SetActive(false);
    Tap(1, kThrottle);
    EXPECT_EQ(rec.events, (Events{"throttle:down", "throttle:up", "throttle:click"}));
}

TEST_F(EventSystemTest, TopMostWidgetWinsByHierarchyThenCanvasOrder) {
    auto& under = engine::ui::CreateButton(root(), "under", RectSpec::At({0.5f, 0.5f}, {}, {300, 300}), "");
    auto& over = engine::ui::CreateButton(root(), "over", RectSpec::At({0.5f, 0.5f}, {}, {100, 100}), "");
    rec.Watch(under, "under");
    rec.Watch(over, "over");
    // A canvas created later but sorted below draws first and so loses.
    auto& low = engine::ui::CreateCanvas(world, "low", -1);
    // Fills its whole canvas and so lies under each of the points tapped below. It may win only
    // where neither of the other two is hit.
    auto& low_button = engine::ui::CreateButton(low.game_object(), "low", RectSpec::Fill(), "");
    rec.Watch(low_button, "low");

    Tap(1, {960, 540});
    // x = 1080 is outside "over", which spans 910 to 1010, but inside "under", which spans 810 to
    // 1110.
    Tap(1, {960 + 120, 540});
    Tap(1, {100, 100});
    EXPECT_EQ(rec.events, (Events{"over:down", "over:up", "over:click", "under:down", "under:up", "under:click",
                                  "low:down", "low:up", "low:click"}));
}

TEST_F(EventSystemTest, JoystickSteersWhileAnotherFingerHoldsAButton) {
    auto& stick = engine::ui::CreateJoystick(root(), "stick", RectSpec::At({0, 1}, {100, -100}, {200, 200}));
    rec.Watch(throttle(), "throttle");
    // The stick spans x 100 to 300 and y 780 to 980. A touch 100 pixels from this centre is at its
    // edge, which is full deflection.
    const Vec2 centre{200, 1080 - 200};
    Down(5, kThrottle);
    Down(6, centre + Vec2{100, 0});
    Frame();
    EXPECT_NEAR(stick.value().x, 1, 1e-4f);
    EXPECT_NEAR(stick.value().y, 0, 1e-4f);
    Move(6, centre + Vec2{0, -300});  // far above: clamped to length 1, y up
    Frame();
    EXPECT_NEAR(stick.value().x, 0, 1e-4f);
    EXPECT_NEAR(stick.value().y, 1, 1e-4f);
    EXPECT_TRUE(throttle().pressed());
    Up(6, centre);
    Frame();
    EXPECT_EQ(stick.value(), (Vec2{0, 0}));
    EXPECT_TRUE(throttle().pressed());
    EXPECT_EQ(rec.events, (Events{"throttle:down"}));
}

TEST_F(EventSystemTest, ArrowsMoveBetweenButtonsEnterPressesEscapeIsBack) {
    // A menu: a column of three buttons and one to the right of the middle one.
    std::vector<std::string> clicks;
    auto make = [&](const char* name, Vec2 pos) {
        auto& b = engine::ui::CreateButton(root(), name, RectSpec::At({0.5f, 0.5f}, pos, {200, 80}), name);
        // Keeps the bare pointer to the name, which is fine because each call passes a string
        // literal. The list is captured by reference and must outlive the clicks.
        b.on_click.Add([&clicks, name] { clicks.push_back(name); });
        return &b;
    };
    // Canvas y grows downwards, so -150 is the upper end of the column.
    Button* top = make("top", {0, -150});
    Button* mid = make("mid", {0, 0});
    make("bottom", {0, 150});
    Button* right = make("right", {400, 0});
    int backs = 0;
    ui->events().on_back.Add([&] { ++backs; });

    PressKey(engine::Key::kDown);  // nothing selected yet: the top-left one
    EXPECT_EQ(ui->events().selected(), top);
    PressKey(engine::Key::kDown);
    EXPECT_EQ(ui->events().selected(), mid);
    PressKey(engine::Key::kRight);
    EXPECT_EQ(ui->events().selected(), right);
    PressKey(engine::Key::kReturn);
    EXPECT_EQ(clicks, (std::vector<std::string>{"right"}));
    EXPECT_EQ(right->graphic()->state_tint(), right->colors.highlighted);

    // Press and release are queued on either side of a Frame, which gives the press a frame of its
    // own. The arrow keys and the D-pad move the same selection, here from "right" back to "mid".
    input->Queue([](engine::Input& in) { in.SetGamepadButton(engine::GamepadButton::kDpadLeft, true); });
    Frame();
    input->Queue([](engine::Input& in) { in.SetGamepadButton(engine::GamepadButton::kDpadLeft, false); });
    EXPECT_EQ(ui->events().selected(), mid);
    input->Queue([](engine::Input& in) { in.SetGamepadButton(engine::GamepadButton::kA, true); });
    Frame();
    input->Queue([](engine::Input& in) { in.SetGamepadButton(engine::GamepadButton::kA, false); });
    EXPECT_EQ(clicks, (std::vector<std::string>{"right", "mid"}));

    // A hidden selection is dropped; the next arrow starts again from the top-left.
    mid->game_object().SetActive(false);
    Frame();
    EXPECT_EQ(ui->events().selected(), nullptr);

    // Nothing is selected at this point, so back has to work without a selection.
    PressKey(engine::Key::kEscape);
    EXPECT_EQ(backs, 1);
}

}  // namespace
