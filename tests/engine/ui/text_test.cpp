/*
 * Exercises text from font file to finished geometry: loading errors, UTF-8 decoding, then labels
 * laid out and drawn. The drawing tests create a label, call Refresh and read vertices from the UI
 * system's draw lists, while the wrapping test calls Layout directly and needs no refresh. After a
 * change to a label or to the screen size, Refresh must run again before the lists are read.
 */
#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/render/texture.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label_3d.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::Vec2;
using engine::ui::Font;
using engine::ui::RectPlacement;
using engine::ui::TextAnchor;

// The fixture's window is 1920×1080, where one canvas unit is one pixel, so box sizes and vertex
// positions can be compared directly.
class TextTest : public wheelie_test::UiTest {};

TEST(FontTest, MissingFontIsAClearError) {
    std::string error;
    EXPECT_EQ(Font::Load("/nonexistent/Nope.ttf", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/Nope.ttf"), std::string::npos);
    // Relies on this file existing and being readable, so that the failure concerns its content
    // and not a missing path.
    EXPECT_EQ(Font::Load("/etc/hostname", &error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
    // A folder opens as a stream but cannot be read.
    error.clear();
    // The clear above matters: a leftover message naming /etc/hostname would also contain /etc and
    // satisfy the next check.
    EXPECT_EQ(Font::Load("/etc", &error), nullptr);
    EXPECT_NE(error.find("/etc"), std::string::npos);
}

TEST(FontTest, Utf8DecodingReplacesMalformedBytes) {
    struct Case {
        std::string bytes;
        std::u32string cps;
    };
    const Case cases[] = {
        {"A\xC3\xA9", U"A\u00E9"},
        {"\xE2\x9C\x93", U"\u2713"},
        {"\xF0\x9F\x8F\x8D", U"\U0001F3CD"},
        {"\xC3", U"\uFFFD"},      // cut short
        {"\xC0\xAF", U"\uFFFD"},  // overlong
        {"\xFF"
         "a",
         U"\uFFFDa"},
        {"\xED\xA0\x80", U"\uFFFD"},  // surrogate
    };
    for (const Case& c : cases) {
        std::u32string out;
        // DecodeUtf8 moves i past the bytes it used, which is why the loop has no increment; it
        // has to advance on malformed input too, or this would never end. The bad sequence C0 AF
        // must give one U+FFFD, not one for each byte.
        for (size_t i = 0; i < c.bytes.size();) out += engine::ui::DecodeUtf8(c.bytes, i);
        EXPECT_EQ(out, c.cps);
    }
}

TEST_F(TextTest, GlyphsAreAlphaMaskQuadsInTheTagColour) {
    auto& label = engine::ui::CreateText(root(), "msg", RectPlacement::At({0, 0}, {}, {800, 100}),
                                         "ab<color=yellow>cd</color>", 40, engine::Color::White(),
                                         TextAnchor::kUpperLeft);
    ui->Refresh();
    const auto& list = ui->screen_draw_list();
    ASSERT_EQ(list.commands.size(), 1u);  // one atlas page, one command
    EXPECT_TRUE(list.commands[0].alpha_mask);
    ASSERT_NE(list.commands[0].texture, nullptr);
    // Four glyphs with four corners each; the tag's own characters must add no quads.
    ASSERT_EQ(list.vertices.size(), 4u * 4);
    for (int g = 0; g < 4; ++g) {
        // Vertex g * 4 is the first corner of glyph g: a and b keep the label's white, c and d
        // take the tag's yellow.
        engine::Color want = g < 2 ? engine::Color::White() : engine::Color{1, 1, 0, 1};
        EXPECT_EQ(list.vertices[g * 4].color, want) << g;
    }
    // Glyphs run left to right inside the box, on whole pixels.
    float last_x = -1;
    for (int g = 0; g < 4; ++g) {
        Vec2 p = list.vertices[g * 4].position;
        EXPECT_GT(p.x, last_x);
        EXPECT_GE(p.y, 0);
        EXPECT_LT(p.y, 100);
        last_x = p.x;
    }
    // The atlas holds coverage: some texel under the first glyph is solid.
    const engine::Texture* atlas = list.commands[0].texture;
    // Corners 0 and 2 are opposite ones, so their uv values bound the glyph's area in the atlas.
    // Scaling by the atlas size turns them into texel ranges for the scan.
    Vec2 uv0 = list.vertices[0].uv, uv1 = list.vertices[2].uv;
    float best = 0;
    for (int y = static_cast<int>(uv0.y * atlas->height());
         y < static_cast<int>(uv1.y * atlas->height()); ++y)
        for (int x = static_cast<int>(uv0.x * atlas->width());
             x < static_cast<int>(uv1.x * atlas->width()); ++x)
            best = std::max(best, atlas->GetPixel(x, y).a);
    EXPECT_GT(best, 0.9f);

    // Tinting the label (animation, fades) multiplies into untagged and tagged runs' alpha.
    label.SetTint({1, 1, 1, 0.5f});
    ui->Refresh();
    // The list is held by reference, so it shows the rebuilt frame. Vertex 0 belongs to the
    // untagged a, vertex 8 to c, the first tagged glyph (2 * 4).
    EXPECT_FLOAT_EQ(list.vertices[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(list.vertices[8].color.a, 0.5f);
}

TEST_F(TextTest, WrapsAtSpacesAndAlignsEachLine) {
    auto& t =
        engine::ui::CreateText(root(), "t", RectPlacement::At({0, 0}, {}, {300, 400}), "", 30);
    t.wrap = true;
    // Measures the natural width of a string and leaves it set as the label's text. It counts on a
    // zero-sized box not wrapping, even though wrap is on: with one word per line, two and three
    // words would measure the same and the assertion below would stop the test.
    auto width_of = [&](const std::string& s) {
        t.text = s;
        return t.Layout(ui->font(), {0, 0}, 1).size.x;
    };
    auto lines_of = [&](const std::string& s, Vec2 box) {
        t.text = s;
        auto layout = t.Layout(ui->font(), box, 1);
        EXPECT_LE(layout.size.x, box.x + 0.01f) << s;
        return layout.line_count;
    };
    // Room for two words of four but not three: words are never split.
    float two = width_of("mmmm mmmm"), three = width_of("mmmm mmmm mmmm");
    ASSERT_LT(two, three);
    // Halfway between the two widths, so the result doesn't depend on the font's exact metrics.
    Vec2 box{(two + three) / 2, 400};
    EXPECT_EQ(lines_of("mmmm", box), 1);
    EXPECT_EQ(lines_of("mmmm mmmm mmmm mmmm", box), 2);
    EXPECT_EQ(lines_of("mmmm mmmm mmmm mmmm mmmm", box), 3);
    EXPECT_EQ(lines_of("mmmm\nmmmm", box), 2);
    // A word longer than the line breaks where it overflows: three letters fit here.
    float m = width_of("m");
    // Ten letters at three per line make 3 + 3 + 3 + 1, so four lines.
    EXPECT_EQ(lines_of("mmmmmmmmmm", {m * 3.5f, 400}), 4);
    t.wrap = false;
    // The helper also checks that the text fits its box, so the unwrapped line gets a very wide
    // one.
    EXPECT_EQ(lines_of("mmmm mmmm mmmm mmmm", {1e6f, 400}), 1);

    // Each line stays inside the width; centred lines centre on the box.
    t.wrap = true;
    t.alignment = TextAnchor::kMiddleCenter;
    t.text = "one two three four five six seven";
    auto layout = t.Layout(ui->font(), {300, 400}, 1);
    EXPECT_LE(layout.size.x, 300);
    // The limits start inverted so that the first glyph replaces them all.
    float lo = 1e9f, hi = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const auto& g : layout.glyphs) {
        lo = std::min(lo, g.quad.x), hi = std::max(hi, g.quad.x + g.quad.w);
        top = std::min(top, g.quad.y), bottom = std::max(bottom, g.quad.y + g.quad.h);
    }
    EXPECT_NEAR((lo + hi) / 2, 150, 8);
    EXPECT_NEAR((top + bottom) / 2, 200, 12);

    t.alignment = TextAnchor::kLowerRight;
    layout = t.Layout(ui->font(), {300, 400}, 1);
    // Only the right and bottom edges are checked for this alignment, so only those limits are
    // reset.
    hi = bottom = -1e9f;
    for (const auto& g : layout.glyphs)
        hi = std::max(hi, g.quad.x + g.quad.w), bottom = std::max(bottom, g.quad.y + g.quad.h);
    EXPECT_NEAR(hi, 300, 4);
    EXPECT_NEAR(bottom, 400, 10);
}

TEST_F(TextTest, TextScalesWithTheCanvasAndIsBakedAtTheWindowSize) {
    auto& t =
        engine::ui::CreateText(root(), "t", RectPlacement::At({0, 0}, {}, {800, 100}), "HHHH", 60);
    ui->Refresh();
    auto extent = [&] {
        const auto& v = ui->screen_draw_list().vertices;
        // The second-last vertex is corner 2 of the last glyph, opposite its first corner, so this
        // spans the text from its left edge to its right edge in window pixels.
        return v[v.size() - 2].position.x - v[0].position.x;
    };
    float at_1080 = extent();
    Vec2 size_1080 = t.PreferredSize();
    world.input().SetScreenSize({1280, 720});
    ui->Refresh();
    // 1280 / 1920 and 720 / 1080 are both 2 / 3; the slack of 3 pixels leaves room for glyphs
    // baked at another size and placed on whole pixels.
    EXPECT_NEAR(extent(), at_1080 * 2 / 3, 3);
    // Measured in canvas units, the size hardly changes.
    EXPECT_NEAR(t.PreferredSize().x, size_1080.x, 4);
}

TEST_F(TextTest, ThreeDLabelCentresOnItsObject) {
    auto& sign = world.CreateObject("trap sign");
    auto& label = sign.AddComponent<engine::ui::TextLabel3D>();
    label.text = "120";
    label.character_size = 1;
    sign.transform().SetPosition({5, 3, 0});
    ui->Refresh();
    ASSERT_EQ(ui->world_draws().size(), 1u);
    const auto& d = ui->world_draws()[0];
    float lo = 1e9f, hi = -1e9f, ylo = 1e9f, yhi = -1e9f;
    for (const auto& v : d.list.vertices) {
        // The vertices are in the label's own space; the model matrix brings them into the world,
        // where the object sits at (5, 3).
        engine::Vec3 p = d.model.MultiplyPoint({v.position.x, v.position.y, 0});
        lo = std::min(lo, p.x), hi = std::max(hi, p.x), ylo = std::min(ylo, p.y),
        yhi = std::max(yhi, p.y);
    }
    EXPECT_NEAR((lo + hi) / 2, 5, 0.1f);
    EXPECT_NEAR((ylo + yhi) / 2, 3, 0.15f);
    EXPECT_GT(yhi - ylo, 0.5f);  // digits about 0.7 of a 1 m font size tall
    EXPECT_LT(yhi - ylo, 1.0f);
}

}  // namespace
