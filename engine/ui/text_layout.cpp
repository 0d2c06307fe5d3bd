/*
 * Places glyphs in two passes. The first decodes the runs and moves a pen along lines, breaking
 * them as needed; the second stacks and aligns the lines, which needs their final widths and total
 * height. Work is done in baked pixels, that is canvas units times ppu, and divided by ppu on
 * output. DrawTextLayout later shifts the finished glyphs to a rectangle and queues them, so a
 * layout can also be measured without being drawn.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/draw_context.h"
#include "engine/ui/font.h"

namespace engine::ui {
namespace {

struct Item {
    char32_t cp;
    int px;
    const TextRun* run;
    float x = 0;  // pen position on the line, pixels
};

struct Line {
    std::vector<Item> items;
    float width = 0;  // pixels, trailing spaces excluded
    int max_px = 0;
};

}  // namespace

// NOLINTNEXTLINE(readability-function-size): line breaks, glyphs and extent share pen state
TextLayout LayoutText(Font& font, const std::vector<TextRun>& runs, const TextStyle& style,
                      Vec2 box, float ppu) {
    TextLayout out;
    if (ppu <= 0)
        ppu = 1;
    // A size of 32 at ppu 1.5 bakes at 48 pixels; beyond the font's limits the text stops scaling.
    int base_px = std::clamp(static_cast<int>(std::lround(style.font_size * ppu)),
                             Font::kMinPixelSize, Font::kMaxPixelSize);
    float max_width = style.wrap && box.x > 0 ? box.x * ppu : 0;

    std::vector<Line> lines(1);
    // Each line starts at the base size, so an empty line still has a height.
    lines[0].max_px = base_px;
    float pen = 0;
    char32_t prev = 0;
    int prev_px = 0;
    // Spaces are skipped, so the width ends at the last other glyph and trailing spaces do not
    // shift centred or right-aligned lines.
    auto measure = [&](Line& l) {
        l.width = 0;
        for (const Item& it : l.items)
            if (it.cp != U' ')
                l.width = std::max(l.width, it.x + font.GetGlyph(it.cp, it.px).advance);
    };
    auto new_line = [&] {
        measure(lines.back());
        lines.emplace_back();
        lines.back().max_px = base_px;
        pen = 0;
        prev = 0;
    };
    for (const TextRun& run : runs) {
        int px = run.size ? std::clamp(static_cast<int>(std::lround(*run.size * ppu)),
                                       Font::kMinPixelSize, Font::kMaxPixelSize)
                          : base_px;
        for (size_t i = 0; i < run.text.size();) {
            char32_t cp = DecodeUtf8(run.text, i);
            if (cp == U'\r')
                continue;
            if (cp == U'\n') {
                new_line();
                continue;
            }
            if (cp == U'\t')
                cp = U' ';
            const Font::Glyph& g = font.GetGlyph(cp, px);
            // Kerning applies only between neighbours of one size on one line; new_line clears
            // prev.
            if (prev && prev_px == px)
                pen += font.Kerning(prev, cp, px);
            Line* line = &lines.back();
            // With max_width 100, a pen at 95 and an advance of 10 reach 105 and break. Spaces
            // never break and may hang over the edge. The first glyph of a line is kept even if
            // too wide, so a very narrow box does not produce empty lines.
            if (max_width > 0 && cp != U' ' && pen + g.advance > max_width &&
                !line->items.empty()) {
                // Break after the last space; a word longer than the line breaks where it
                // overflows.
                auto space = std::find_if(line->items.rbegin(), line->items.rend(),
                                          [](const Item& it) { return it.cp == U' '; });
                std::vector<Item> carry;
                if (space != line->items.rend()) {
                    // base() points just past the space found, so the space stays behind and the
                    // word after it moves down.
                    auto first = space.base();
                    carry.assign(first, line->items.end());
                    line->items.erase(first, line->items.end());
                }
                new_line();
                line = &lines.back();
                for (Item it : carry) {
                    it.x = pen;
                    pen += font.GetGlyph(it.cp, it.px).advance;
                    line->max_px = std::max(line->max_px, it.px);
                    line->items.push_back(it);
                }
            }
            line->items.push_back({cp, px, &run, pen});
            line->max_px = std::max(line->max_px, px);
            pen += g.advance;
            prev = cp;
            prev_px = px;
        }
    }
    measure(lines.back());

    // Vertical extent: each line as tall as its largest size.
    std::vector<float> tops;
    float y = 0, width = 0;
    for (const Line& l : lines) {
        Font::Metrics m = font.GetMetrics(l.max_px);
        tops.push_back(y);
        y += (lines.size() > 1 ? m.line_height() * style.line_spacing : m.ascent + m.descent);
        width = std::max(width, l.width);
    }
    if (lines.size() > 1) {
        // The last line needs no gap below it.
        Font::Metrics m = font.GetMetrics(lines.back().max_px);
        // At spacing 1, two lines with a line height of 40 and an ascent plus descent of 36 add up
        // to 80, less 4 here, giving 76.
        y -= m.line_height() * style.line_spacing - (m.ascent + m.descent);
    }
    float height = y;
    out.size = {width / ppu, height / ppu};
    out.line_count = static_cast<int>(lines.size());

    int a = static_cast<int>(style.alignment);
    // Relies on the order of TextAnchor, three columns per row: kMiddleRight is 5, so col 2 and
    // row 1.
    int col = a % 3, row = a / 3;
    float box_w = box.x * ppu, box_h = box.y * ppu;
    float y0 = row == 0 ? 0 : row == 1 ? (box_h - height) * 0.5f : box_h - height;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float x0 = col == 0 ? 0 : col == 1 ? (box_w - l.width) * 0.5f : box_w - l.width;
        float baseline = std::round(y0 + tops[li] + font.GetMetrics(l.max_px).ascent);
        x0 = std::round(x0);
        for (const Item& it : l.items) {
            const Font::Glyph& g = font.GetGlyph(it.cp, it.px);
            if (g.empty)
                continue;
            PlacedGlyph pg;
            float gx = x0 + std::round(it.x) + g.x0, gy = baseline + g.y0;
            pg.quad = {gx / ppu, gy / ppu, (g.x1 - g.x0) / ppu, (g.y1 - g.y0) / ppu};
            pg.uv = {g.u0, g.v0, g.u1 - g.u0, g.v1 - g.v0};
            Color c = it.run->color ? *it.run->color : style.color;
            // A tagged colour's alpha is multiplied by the style's, so tagged words fade with the
            // widget.
            if (it.run->color)
                c.a *= style.color.a;
            pg.color = c;
            pg.texture = g.texture;
            pg.bold = it.run->bold;
            out.glyphs.push_back(pg);
        }
    }
    return out;
}

void DrawTextLayout(DrawContext& ctx, const TextLayout& layout, const Rect& rect,
                    const Affine2D& matrix, float ppu) {
    if (ppu <= 0)
        ppu = 1;
    for (const PlacedGlyph& g : layout.glyphs) {
        Rect q{rect.x + g.quad.x, rect.y + g.quad.y, g.quad.w, g.quad.h};
        ctx.Quad(matrix, q, g.uv, g.color, g.texture, true);
        // One baked pixel in local units: 0.5 at ppu 2.
        if (g.bold)
            ctx.Quad(matrix, {q.x + 1 / ppu, q.y, q.w, q.h}, g.uv, g.color, g.texture, true);
    }
}

}  // namespace engine::ui
