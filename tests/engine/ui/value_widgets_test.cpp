#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/color_picker.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::Vec2;
using engine::ui::RectSpec;

class ValueWidgetsTest : public wheelie_test::UiTest {};

TEST_F(ValueWidgetsTest, SliderFollowsThePointerAndReportsEachChangeOnce) {
    // 400 wide, centred: x from 760 to 1160.
    auto& slider = engine::ui::CreateSlider(root(), "volume", RectSpec::At({0.5f, 0.5f}, {}, {400, 40}), 0, 1, 0.5f);
    std::vector<float> changes;
    slider.on_value_changed.Add([&](float v) { changes.push_back(v); });

    Down(1, {860, 540});  // a quarter of the way: the value jumps on press
    Frame();
    Move(1, {860, 560});  // no movement along the slider: no change, no call
    Frame();
    Move(1, {2000, 540});  // past the end: clamped
    Up(1, {2000, 540});
    Frame();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NEAR(changes[0], 0.25f, 1e-4f);
    EXPECT_EQ(changes[1], 1.0f);
    // The fill rectangle was stretched to the value.
    EXPECT_EQ(slider.fill_rect->anchor_max.x, 1.0f);

    slider.SetValueWithoutNotify(0.3f);
    slider.SetValue(0.3f);
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_NEAR(slider.fill_rect->anchor_max.x, 0.3f, 1e-5f);
}

TEST_F(ValueWidgetsTest, WholeNumberSliderSnapsAndArrowKeysStepIt) {
    auto& slider = engine::ui::CreateSlider(root(), "level", RectSpec::At({0.5f, 0.5f}, {}, {400, 40}), 0, 4, 0);
    slider.whole_numbers = true;
    std::vector<float> changes;
    slider.on_value_changed.Add([&](float v) { changes.push_back(v); });
    Down(1, {760 + 130, 540});  // 1.3 of 4 → 1
    Move(1, {760 + 170, 540});  // 1.7 → 2
    Move(1, {760 + 190, 540});  // 1.9 → still 2
    Up(1, {760 + 190, 540});
    Frame();
    EXPECT_EQ(changes, (std::vector<float>{1, 2}));

    ui->events().SetSelected(&slider);
    PressKey(engine::Key::kRight);
    PressKey(engine::Key::kLeft);
    PressKey(engine::Key::kLeft);
    EXPECT_EQ(changes, (std::vector<float>{1, 2, 3, 2, 1}));
    EXPECT_EQ(ui->events().selected(), &slider);  // left/right adjust it instead of moving away
}

TEST_F(ValueWidgetsTest, ToggleFlipsOnEachTapAndNotifiesOnlyOnChange) {
    auto& toggle = engine::ui::CreateToggle(root(), "mph", RectSpec::At({0.5f, 0.5f}, {}, {60, 60}));
    std::vector<bool> changes;
    toggle.on_value_changed.Add([&](bool on) { changes.push_back(on); });
    EXPECT_FALSE(toggle.checkmark->active_self());
    Tap(1, {960, 540});
    EXPECT_TRUE(toggle.is_on());
    EXPECT_TRUE(toggle.checkmark->active_self());
    Tap(1, {960, 540});
    toggle.SetIsOn(false);
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_TRUE(toggle.checkmark->active_self());
}

TEST_F(ValueWidgetsTest, DropdownOpensPicksAndClosesWithoutChangingOnOutsideTaps) {
    // 300×50 at the centre; items 50 high below it: item i spans y 565 + 50·i … 615 + 50·i.
    auto& dd = engine::ui::CreateDropdown(root(), "graphics", RectSpec::At({0.5f, 0.5f}, {}, {300, 50}),
                                          {"High", "Medium", "Low"}, 0);
    std::vector<int> changes;
    dd.on_value_changed.Add([&](int v) { changes.push_back(v); });
    EXPECT_EQ(dd.caption_text->text, "High");

    Tap(1, {960, 540});
    ASSERT_TRUE(dd.is_open());
    Tap(1, {960, 565 + 50 * 2 + 25});  // "Low"
    EXPECT_FALSE(dd.is_open());
    EXPECT_EQ(dd.value(), 2);
    EXPECT_EQ(dd.caption_text->text, "Low");

    Tap(1, {960, 540});  // open, pick the same item again: no change
    Tap(1, {960, 565 + 50 * 2 + 25});
    Tap(1, {960, 540});  // open, tap outside: closed, unchanged
    Tap(1, {100, 100});
    EXPECT_FALSE(dd.is_open());
    EXPECT_EQ(changes, (std::vector<int>{2}));

    // While open the list takes every pointer, so nothing under it is pressed.
    auto& behind = engine::ui::CreateButton(root(), "behind", RectSpec::At({0, 0}, {}, {200, 200}), "");
    int clicks = 0;
    behind.on_click.Add([&] { ++clicks; });
    Tap(1, {960, 540});
    Tap(1, {100, 100});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(dd.is_open());

    // Keyboard: open with Enter, move down, pick with Enter.
    ui->events().SetSelected(&dd);
    PressKey(engine::Key::kReturn);
    Frame();
    PressKey(engine::Key::kUp);
    Frame();
    PressKey(engine::Key::kReturn);
    EXPECT_EQ(dd.value(), 1);
    EXPECT_EQ(changes, (std::vector<int>{2, 1}));
}

TEST_F(ValueWidgetsTest, ColorPickerReportsTheColourUnderThePointer) {
    // 400×300 at the top-left; the square takes the left 84 %, the hue bar the right 12 %.
    auto& picker = engine::ui::CreateColorPicker(root(), "rims", RectSpec::At({0, 0}, {}, {400, 300}));
    std::vector<engine::Color> reported;
    picker.on_color_changed.Add([&](engine::Color c) { reported.push_back(c); });
    picker.SetColor(engine::Color::Red());
    EXPECT_TRUE(reported.empty());

    Down(1, {390, 150});  // hue bar, halfway down: cyan
    Up(1, {390, 150});
    Frame();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NEAR(reported[0].r, 0, 1e-3f);
    EXPECT_NEAR(reported[0].g, 1, 1e-3f);
    EXPECT_NEAR(reported[0].b, 1, 1e-3f);

    Down(1, {0, 150});  // left edge of the square: no saturation, half value → grey
    Move(1, {336, 0});  // drag to the top-right corner: full saturation and value
    Up(1, {336, 0});
    Frame();
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_NEAR(reported[1].r, 0.5f, 1e-3f);
    EXPECT_NEAR(reported[1].g, 0.5f, 1e-3f);
    EXPECT_NEAR(reported[2].g, 1, 1e-3f);
    EXPECT_NEAR(reported[2].r, 0, 1e-3f);
    EXPECT_EQ(picker.color(), reported.back());
}

}  // namespace
