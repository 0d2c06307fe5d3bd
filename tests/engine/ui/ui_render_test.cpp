// The UI drawn by the GLES renderer into a hidden window and captured: what the draw lists say
// must be what lands on screen.

#include <memory>
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widget_factory.h"
#include "tests/engine/gles/gl_fixture.h"

namespace {

using engine::Color;
using engine::ui::RectPlacement;

class UiRenderTest : public wheelie_test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string error;
        auto system = engine::ui::UiSystem::Create(world, &error);
        ASSERT_TRUE(system) << error;
        ui = &world.Provide(std::move(system));
        ui->on_frame_built = [this](const engine::ui::UiFrame& f) { renderer->SubmitUi(f.screen); };
        canvas = &engine::ui::CreateCanvas(world);
    }
    // One frame drawn, then what the window shows.
    std::shared_ptr<engine::Texture> Draw() {
        world.Frame(1.0f / 60);
        return renderer->Capture();
    }

    engine::ui::UiSystem* ui = nullptr;
    engine::ui::Canvas* canvas = nullptr;
};

TEST_F(UiRenderTest, HalfFilledHorizontalImageRendersHalfItsWidth) {
    // A grey panel across the middle of the window with a red gauge filling it, half filled.
    auto& panel = engine::ui::CreateImage(canvas->game_object(), "panel",
                                          RectPlacement::At({0.5f, 0.5f}, {}, {1600, 400}),
                                          {0.5f, 0.5f, 0.5f, 1});
    auto& gauge =
        engine::ui::CreateImage(panel.game_object(), "gauge", RectPlacement::Fill(), Color::Red());
    gauge.type = engine::ui::ImageType::kFilled;
    gauge.fill_amount = 0.5f;
    auto shot = Draw();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width(), 640);
    ASSERT_EQ(shot->height(), 360);
    // The canvas is 1080 units tall: 640×360 is a third of 1920×1080, so the panel spans x 53 …
    // 587.
    const int y = 180;
    int red = 0, grey = 0, first_red = -1, last_red = -1;
    for (int x = 0; x < shot->width(); ++x) {
        Color c = shot->GetPixel(x, y);
        if (wheelie_test::DominantHue(c) == wheelie_test::Hue::kRed) {
            ++red;
            if (first_red < 0)
                first_red = x;
            last_red = x;
        } else if (wheelie_test::Near(c, {0.5f, 0.5f, 0.5f, 1})) {
            ++grey;
        }
    }
    float panel_w = 1600.0f / 3;
    EXPECT_NEAR(red, panel_w / 2, 1.5f);
    EXPECT_NEAR(grey, panel_w / 2, 1.5f);
    EXPECT_NEAR(first_red, 320 - panel_w / 2, 1.5f);
    EXPECT_NEAR(last_red, 320, 1.5f);
    EXPECT_TRUE(wheelie_test::Near(shot->GetPixel(5, y), {0, 0, 0, 1})) << "outside the panel";

    gauge.fill_amount = 1;
    shot = Draw();
    EXPECT_EQ(wheelie_test::DominantHue(shot->GetPixel(500, y)), wheelie_test::Hue::kRed);
}

TEST_F(UiRenderTest, TextRendersInItsColourAndItsTagColour) {
    // Two blocks of heavy glyphs: the left one in the label's colour, the right one tagged green.
    auto& left = engine::ui::CreateText(canvas->game_object(), "left",
                                        RectPlacement::At({0, 0.5f}, {100, 0}, {700, 400}), "MMM",
                                        300, Color::Blue(), engine::ui::TextAnchor::kMiddleLeft);
    auto& right = engine::ui::CreateText(
        canvas->game_object(), "right", RectPlacement::At({1, 0.5f}, {-100, 0}, {700, 400}),
        "<color=#00FF00>MMM</color>", 300, Color::Blue(), engine::ui::TextAnchor::kMiddleRight);
    left.wrap = right.wrap = false;
    auto shot = Draw();
    ASSERT_TRUE(shot);
    int counts[2][4] = {};
    for (int y = 0; y < shot->height(); ++y)
        for (int x = 0; x < shot->width(); ++x) {
            Color c = shot->GetPixel(x, y);
            if (c.r + c.g + c.b < 0.05f)
                continue;  // background
            ++counts[x < shot->width() / 2 ? 0 : 1][static_cast<int>(wheelie_test::DominantHue(c))];
        }
    using H = wheelie_test::Hue;
    const int blue = counts[0][static_cast<int>(H::kBlue)],
              green = counts[1][static_cast<int>(H::kGreen)];
    EXPECT_GT(blue, 2000) << "solid blue glyph pixels on the left";
    EXPECT_GT(green, 2000) << "solid green glyph pixels on the right";
    EXPECT_EQ(counts[0][static_cast<int>(H::kGreen)] + counts[0][static_cast<int>(H::kRed)], 0);
    EXPECT_EQ(counts[1][static_cast<int>(H::kBlue)] + counts[1][static_cast<int>(H::kRed)], 0);
    // Only antialiased edges are neither pure colour nor background.
    EXPECT_LT(counts[0][static_cast<int>(H::kOther)], blue / 2);
    EXPECT_LT(counts[1][static_cast<int>(H::kOther)], green / 2);
}

}  // namespace
