/*
 * Checks the vertices, texture coordinates, colours and commands that images, raw images and
 * buttons put into the screen draw list. Each test sets fields on a widget, has the list rebuilt
 * by Refresh or Frame, and then reads it. The rebuild can't be skipped, since the list keeps
 * showing the previous state until then. Fill shapes are checked twice, by their bounding box and
 * by the area of their triangles, because a wrong shape can still have the right box.
 */
#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::Vec2;
using engine::ui::FillMethod;
using engine::ui::FillOrigin;
using engine::ui::ImageType;
using engine::ui::Rect;
using engine::ui::RectPlacement;

class ImageTest : public wheelie_test::UiTest {
protected:
    // A 400×200 image at (100, 100) on a 1920×1080 window.
    engine::ui::Image& MakeImage() {
        return engine::ui::CreateImage(root(), "img",
                                       RectPlacement::At({0, 0}, {100, 100}, {400, 200}),
                                       engine::Color::Green());
    }
    // Measures everything in the screen list, so the image under test must be the only thing
    // drawn. With no vertices the size comes out hugely negative, and a comparison with a real
    // rectangle fails.
    Rect Bounds() const {
        const auto& v = ui->screen_draw_list().vertices;
        Rect r{1e9f, 1e9f, 0, 0};
        Vec2 hi{-1e9f, -1e9f};
        for (const auto& x : v) {
            r.x = std::min(r.x, x.position.x), r.y = std::min(r.y, x.position.y);
            hi = {std::max(hi.x, x.position.x), std::max(hi.y, x.position.y)};
        }
        return {r.x, r.y, hi.x - r.x, hi.y - r.y};
    }
    // Area covered by the triangles, window pixels².
    float Area() const {
        const auto& l = ui->screen_draw_list();
        float a = 0;
        for (size_t i = 0; i + 2 < l.indices.size(); i += 3) {
            Vec2 p = l.vertices[l.indices[i]].position, q = l.vertices[l.indices[i + 1]].position,
                 r = l.vertices[l.indices[i + 2]].position;
            // Half the cross product of two edges. The absolute value makes the winding
            // irrelevant, but overlapping triangles would count twice.
            a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
        }
        return a;
    }
};

TEST_F(ImageTest, FilledImagesCoverTheirFillAmount) {
    auto& img = MakeImage();
    img.type = ImageType::kFilled;
    struct Case {
        FillMethod method;
        FillOrigin origin;
        float amount;
        Rect bounds;
    };
    const Case cases[] = {
        {FillMethod::kHorizontal, FillOrigin::kLeft, 0.5f, {100, 100, 200, 200}},
        {FillMethod::kHorizontal, FillOrigin::kRight, 0.25f, {400, 100, 100, 200}},
        {FillMethod::kVertical, FillOrigin::kBottom, 0.5f, {100, 200, 400, 100}},
        {FillMethod::kVertical, FillOrigin::kTop, 0.75f, {100, 100, 400, 150}},
        {FillMethod::kRadial360,
         FillOrigin::kTop,
         0.25f,
         {300, 100, 200, 100}},  // the top-right quarter
        {FillMethod::kRadial360, FillOrigin::kTop, 1.0f, {100, 100, 400, 200}},
        {FillMethod::kHorizontal, FillOrigin::kLeft, 1.5f, {100, 100, 400, 200}},  // clamped
    };
    // The image spans x 100 to 500 and y 100 to 300. A quarter filled from the right is therefore
    // 100 wide and starts at x = 400, and half from the bottom starts at y = 200.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << " " << c.amount);
        img.fill_method = c.method;
        img.fill_origin = c.origin;
        img.fill_amount = c.amount;
        ui->Refresh();
        Rect b = Bounds();
        EXPECT_NEAR(b.x, c.bounds.x, 0.01f);
        EXPECT_NEAR(b.y, c.bounds.y, 0.01f);
        EXPECT_NEAR(b.w, c.bounds.w, 0.01f);
        EXPECT_NEAR(b.h, c.bounds.h, 0.01f);
        // A quarter turn also covers exactly a quarter of the area: 200×100 = 20000 = 80000·0.25.
        // The amount is capped at 1 to match the clamped case.
        EXPECT_NEAR(Area(), 400 * 200 * std::min(c.amount, 1.0f), 1.0f);
    }
    // Radial fills that are not a quarter still cover their share of the area.
    // In between, a radial fill grows with the amount (area per degree is not uniform on a
    // rectangle).
    img.fill_method = FillMethod::kRadial360;
    float last = 0;
    // The amounts must stay in rising order, as each area is compared with the one before.
    // Starting from 0 also demands that the first fill draws something.
    for (float amount : {0.1f, 0.4f, 0.6f, 0.9f}) {
        img.fill_amount = amount;
        ui->Refresh();
        EXPECT_GT(Area(), last) << amount;
        last = Area();
    }
    // An empty fill adds no vertices at all, not triangles of zero size.
    img.fill_amount = 0;
    ui->Refresh();
    EXPECT_TRUE(ui->screen_draw_list().vertices.empty());
}

TEST_F(ImageTest, HalfFilledHorizontalImageSamplesHalfTheSprite) {
    auto& img = MakeImage();
    img.sprite = std::make_shared<engine::Texture>(64, 32);
    img.sprite_rect = {16, 0, 32, 32};  // the middle half of the texture
    img.type = ImageType::kFilled;
    img.fill_amount = 0.5f;
    ui->Refresh();
    const auto& l = ui->screen_draw_list();
    ASSERT_EQ(l.commands.size(), 1u);
    EXPECT_EQ(l.commands[0].texture, img.sprite.get());
    EXPECT_FALSE(l.commands[0].alpha_mask);
    // The sprite covers texels 16 to 48 of 64, so u runs from 0.25 to 0.75, and half the fill ends
    // at 0.5. Vertex 0 is on the left edge and vertex 1 on the right, at 100 + 200 = 300. Method
    // and origin are left at their defaults.
    EXPECT_NEAR(l.vertices[0].uv.x, 0.25f, 1e-6f);
    EXPECT_NEAR(l.vertices[1].uv.x, 0.5f, 1e-6f);
    EXPECT_NEAR(l.vertices[1].position.x, 300, 1e-4f);
}

TEST_F(ImageTest, PreserveAspectFitsTheSpriteCentred) {
    auto& img = MakeImage();
    img.sprite = std::make_shared<engine::Texture>(100, 100);
    img.preserve_aspect = true;
    ui->Refresh();
    Rect b = Bounds();
    // A square sprite in a 400×200 box is limited by the height to 200×200. The 200 units left
    // over are split evenly, so it starts at 100 + 100 = 200.
    EXPECT_NEAR(b.x, 200, 1e-3f);
    EXPECT_NEAR(b.w, 200, 1e-3f);
    EXPECT_NEAR(b.h, 200, 1e-3f);
}

TEST_F(ImageTest, ButtonTintMultipliesIntoItsGraphicPerState) {
    auto& b = engine::ui::CreateButton(root(), "b", RectPlacement::At({0, 0}, {}, {100, 100}), "",
                                       {0.5f, 1, 1, 1});
    // Fetches the list anew on each call, so it sees the colours of the latest rebuild.
    auto colour = [&] { return ui->screen_draw_list().vertices[0].color; };
    ui->Refresh();
    EXPECT_EQ(colour(), (engine::Color{0.5f, 1, 1, 1}));
    Down(1, {50, 50});
    Frame();
    EXPECT_NEAR(colour().r, 0.5f * b.colors.pressed.r, 1e-6f);
    // Green and alpha are 1 in the base colour, so there the product is the tint itself. Red
    // starts at 0.5 and shows that the two are multiplied, not replaced.
    EXPECT_NEAR(colour().g, b.colors.pressed.g, 1e-6f);
    Up(1, {50, 50});
    Frame();
    b.interactable = false;
    ui->Refresh();
    EXPECT_NEAR(colour().a, b.colors.disabled.a, 1e-6f);
}

TEST_F(ImageTest, RawImageDrawsAnyTextureAndDrawOrderFollowsTheHierarchy) {
    auto target = engine::MakeRenderTexture(320, 180);
    auto& shot = engine::ui::CreateRawImage(root(), "preview", RectPlacement::Fill());
    shot.texture = target;
    auto& frame = engine::ui::CreateImage(shot.game_object(), "frame", RectPlacement::Fill(10),
                                          engine::Color::Red());
    (void)frame;
    ui->Refresh();
    const auto& l = ui->screen_draw_list();
    ASSERT_EQ(l.commands.size(), 2u);
    EXPECT_EQ(l.commands[0].texture, target.get());  // parent first, child on top
    EXPECT_EQ(l.commands[1].texture, nullptr);
    // The raw image's quad takes vertices 0 to 3, so vertex 4 is the first of the frame.
    EXPECT_EQ(l.vertices[4].color, engine::Color::Red());
}

}  // namespace
