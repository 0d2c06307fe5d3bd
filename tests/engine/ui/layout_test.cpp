/*
 * Checks where widgets end up in the window or the scene: anchors and offsets, canvas scale, hit
 * testing, easing and world-space canvases. Most tests change a screen size, transform or
 * rectangle field, run Refresh or Frame so the layout is computed again, and then read the screen
 * bounds. Expected values are worked out in canvas units with y pointing down and multiplied by
 * the scale. The reference canvas is 1920×1080.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/rect_transform.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::Vec2;
using engine::ui::Rect;
using engine::ui::RectPlacement;
using engine::ui::RectTransform;

class LayoutTest : public wheelie_test::UiTest {};

void ExpectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.w, want.w, 0.01f) << what;
    EXPECT_NEAR(got.h, want.h, 0.01f) << what;
}

TEST_F(LayoutTest, AnchoredRectanglesAtDesktopLaptopAndPhoneSizes) {
    auto& corner = engine::ui::CreateUiObject(root(), "corner",
                                              RectPlacement::At({0, 0}, {20, 30}, {200, 100}));
    auto& bottom_right =
        engine::ui::CreateUiObject(root(), "br", RectPlacement::At({1, 1}, {-40, -40}, {300, 150}));
    auto& centred = engine::ui::CreateUiObject(
        root(), "centre", RectPlacement::At({0.5f, 0.5f}, {0, 100}, {400, 200}));
    auto& stretched = engine::ui::CreateUiObject(root(), "panel", RectPlacement::Fill(50));
    // A child anchored to the right edge of its parent, pivot on its own right edge.
    auto& child = engine::ui::CreateUiObject(stretched, "child",
                                             {{1, 0}, {1, 1}, {1, 0.5f}, {-10, 0}, {120, -20}});

    struct Case {
        Vec2 screen;
        float scale;  // window pixels per canvas unit (height matched)
    };
    // Matching the height keeps the canvas 1080 units high. 1280×720 gives 1920×1080 units again
    // at scale 2/3, while the phone keeps scale 1 and gets a wider canvas of 2340 units.
    const Case cases[] = {{{1920, 1080}, 1.0f}, {{1280, 720}, 720.0f / 1080}, {{2340, 1080}, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        world.input().SetScreenSize(c.screen);
        ui->Refresh();
        float s = c.scale;
        float w = c.screen.x / s, h = c.screen.y / s;  // canvas size in units
        EXPECT_NEAR(canvas->scale_factor(), s, 1e-5f);
        auto bounds = [](engine::GameObject& o) {
            return o.GetComponent<RectTransform>()->ScreenBounds();
        };
        ExpectRect(bounds(corner), {20 * s, 30 * s, 200 * s, 100 * s}, "corner");
        // The offset runs from the canvas corner to the same corner of the widget, so its own size
        // is subtracted as well: at 1920 wide, x = 1920 - 40 - 300 = 1580.
        ExpectRect(bounds(bottom_right), {(w - 40 - 300) * s, (h - 40 - 150) * s, 300 * s, 150 * s},
                   "bottom right");
        ExpectRect(bounds(centred), {(w / 2 - 200) * s, (h / 2 + 100 - 100) * s, 400 * s, 200 * s},
                   "centred");
        ExpectRect(bounds(stretched), {50 * s, 50 * s, (w - 100) * s, (h - 100) * s}, "stretched");
        float panel_right = w - 50;
        // The child is anchored along the panel's whole right edge, so its height is the panel's
        // plus -20, while 120 is its full width. At 1920×1080 the panel ends at 1870, which puts
        // the child at x = 1740, y = 60, with a size of 120×960.
        ExpectRect(bounds(child),
                   {(panel_right - 10 - 120) * s, (50 + 10) * s, 120 * s, (h - 100 - 20) * s},
                   "child");
    }
}

TEST_F(LayoutTest, MatchBlendsWidthAndHeightInLogSpace) {
    struct Case {
        float match;
        Vec2 screen;
        float scale;
    };
    // The blend is widthRatio^(1 - match) · heightRatio^match. For 2340×1080 the ratios are
    // 1.21875 and 1, so a match of 0.5 gives about 1.104. At 1280×720 both are 2/3, and the match
    // makes no difference.
    const Case cases[] = {
        {0.0f, {2340, 1080}, 2340.0f / 1920},
        {1.0f, {2340, 1080}, 1.0f},
        {0.5f, {2340, 1080}, std::sqrt(2340.0f / 1920)},  // geometric mean of the two ratios
        {0.5f, {1280, 720}, 720.0f / 1080},
        {0.0f, {1024, 768}, 1024.0f / 1920},
    };
    for (const Case& c : cases) {
        canvas->match_width_or_height = c.match;
        // The size is passed in, so neither the window nor the layout has to be updated between
        // cases.
        EXPECT_NEAR(canvas->ScaleFactorFor(c.screen), c.scale, 1e-4f)
            << c.match << " " << c.screen.x;
    }
}

TEST_F(LayoutTest, HitTestFollowsRotationAndScale) {
    auto& bar =
        engine::ui::CreateUiObject(root(), "bar", RectPlacement::At({0.5f, 0.5f}, {}, {400, 40}));
    auto* rt = bar.GetComponent<RectTransform>();
    ui->Refresh();
    // The bar spans x 760 to 1160 and y 520 to 560, so 190 to the side is inside and 190 down is
    // outside. The quarter turn below swaps the two.
    EXPECT_TRUE(rt->ContainsScreenPoint({960 + 190, 540}));
    EXPECT_FALSE(rt->ContainsScreenPoint({960, 540 + 190}));

    bar.transform().SetLocalEulerAngles({0, 0, 90});  // now standing upright
    ui->Refresh();
    EXPECT_FALSE(rt->ContainsScreenPoint({960 + 190, 540}));
    EXPECT_TRUE(rt->ContainsScreenPoint({960, 540 + 190}));
    EXPECT_TRUE(rt->ContainsScreenPoint({960, 540 - 190}));

    // The rotation is undone first so that just the scale acts. Half of 400 leaves x 860 to 1060,
    // which puts +90 inside and +110 outside.
    bar.transform().SetLocalRotation(engine::Quat::Identity());
    bar.transform().SetLocalScale({0.5f, 1, 1});  // the garage eases this field
    ui->Refresh();
    EXPECT_TRUE(rt->ContainsScreenPoint({960 + 90, 540}));
    EXPECT_FALSE(rt->ContainsScreenPoint({960 + 110, 540}));
    ExpectRect(rt->ScreenBounds(), {960 - 100, 540 - 20, 200, 40}, "scaled");
}

TEST_F(LayoutTest, AnchoredPositionEasedEveryFrameMovesTheWidget) {
    auto& panel = engine::ui::CreateUiObject(root(), "panel",
                                             RectPlacement::At({0, 0.5f}, {-500, 0}, {400, 300}));
    auto* rt = panel.GetComponent<RectTransform>();
    // The garage's easing: a fixed fraction of the remaining way each frame, read by the next
    // layout.
    struct Easer : engine::Cloneable<Easer> {
        RectTransform* rt = nullptr;
        void Update() override {
            // Starting from -500, half of the remaining 600 gives -200, then half of 300 gives
            // -50. The checks need Update to run before the layout within the same Frame.
            rt->anchored_position.x += (100 - rt->anchored_position.x) * 0.5f;
        }
    };
    // The pointer is set before the first Frame because Update uses it without a check.
    panel.AddComponent<Easer>().rt = rt;
    Frame();
    EXPECT_NEAR(rt->ScreenBounds().x, -200, 0.01f);
    Frame();
    EXPECT_NEAR(rt->ScreenBounds().x, -50, 0.01f);
}

TEST_F(LayoutTest, WorldCanvasModelMatrixPlacesItsCornersInTheScene) {
    auto& sign = world.CreateObject("sign");
    auto& rt = sign.AddComponent<RectTransform>();
    rt.size_delta = {400, 100};
    auto& c = sign.AddComponent<engine::ui::Canvas>();
    c.render_mode = engine::ui::RenderMode::kWorldSpace;
    c.world_units_per_unit = 0.01f;
    sign.transform().SetPosition({10, 2, 5});
    engine::ui::CreateImage(sign, "bg", RectPlacement::Fill(), engine::Color::Red());
    ui->Refresh();
    ASSERT_EQ(ui->world_draws().size(), 1u);
    const auto& draw = ui->world_draws()[0];
    // Canvas top-left (0,0) is up and to the left of the centre pivot; y-down turns into world up.
    engine::Vec3 tl = draw.model.MultiplyPoint({0, 0, 0});
    // 400×100 units at 0.01 make a sign of 4×1 in the scene. Around the centre (10, 2) it reaches
    // from x 8 to 12 and from y 2.5 down to 1.5.
    engine::Vec3 br = draw.model.MultiplyPoint({400, 100, 0});
    EXPECT_NEAR(tl.x, 8, 1e-4f);
    EXPECT_NEAR(tl.y, 2.5f, 1e-4f);
    EXPECT_NEAR(br.x, 12, 1e-4f);
    EXPECT_NEAR(br.y, 1.5f, 1e-4f);
    EXPECT_NEAR(br.z, 5, 1e-4f);
    // The panel fills the canvas in canvas units.
    ASSERT_EQ(draw.list.vertices.size(), 4u);
    // Vertices stay in canvas units; the scale to scene size is in the model matrix alone, so it
    // isn't applied twice.
    EXPECT_EQ(draw.list.vertices[2].position, (Vec2{400, 100}));
    EXPECT_TRUE(ui->screen_draw_list().commands.empty());
}

}  // namespace
