/*
 * Keeps a colour as hue, saturation and value, changes it from presses and drags, and draws the
 * square, the hue bar and their markers. Pointer input goes through Pick to SetHsv, the one place
 * that stores the three numbers and notifies. Drawing and picking share SquareRect and HueRect, so
 * what is shown is what can be hit.
 */
#include "engine/ui/color_picker.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/draw_context.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// With the default fractions a width of 100 gives a square of 84, a gap of 4 and a bar of 12
// starting at 88.
Rect ColorPicker::SquareRect(const Rect& r) const {
    return {r.x, r.y, r.w * (1 - hue_bar_fraction - gap_fraction), r.h};
}

Rect ColorPicker::HueRect(const Rect& r) const {
    float w = r.w * hue_bar_fraction;
    return {r.x + r.w - w, r.y, w, r.h};
}

void ColorPicker::SetHsv(float h, float s, float v, bool notify) {
    // Clamping comes before the comparison, so dragging on beyond an edge does not notify again
    // while the clamped values stay the same.
    h = Clamp01(h), s = Clamp01(s), v = Clamp01(v);
    if (h == hue_ && s == saturation_ && v == value_)
        return;
    hue_ = h, saturation_ = s, value_ = v;
    if (notify)
        on_color_changed.Invoke(color());
}

void ColorPicker::SetColor(Color c, bool notify) {
    float h = 0, s = 0, v = 0;
    ColorToHSV(c, h, s, v);
    SetHsv(h, s, v, notify);
}

void ColorPicker::Pick(Vec2 screen, bool first) {
    const auto* rt = game_object().GetComponent<RectTransform>();
    if (!rt)
        return;
    Vec2 p = rt->ScreenToLocal(screen);
    Rect sq = SquareRect(rt->rect()), hue = HueRect(rt->rect());
    if (first) {
        // The press alone decides which part is held. Later drags stay with it even outside its
        // area, and a press in the gap leaves them without effect.
        dragging_ = sq.Contains(p) ? Part::kSquare : hue.Contains(p) ? Part::kHue : Part::kNone;
    }
    // Local y grows downwards while value grows upwards: in an 84×100 square, a point 42 across
    // and 25 down gives saturation 0.5 and value 0.75.
    if (dragging_ == Part::kSquare && sq.w > 0 && sq.h > 0)
        SetHsv(hue_, (p.x - sq.x) / sq.w, 1 - (p.y - sq.y) / sq.h, true);
    else if (dragging_ == Part::kHue && hue.h > 0)
        SetHsv((p.y - hue.y) / hue.h, saturation_, value_, true);
}

void ColorPicker::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    Pick(e.position, true);
}

void ColorPicker::OnDrag(const PointerEventData& e) {
    Pick(e.position, false);
}

void ColorPicker::Populate(DrawContext& ctx, const Rect& rect, const Affine2D& m) {
    Color tint = IsInteractable() ? Color::White() : colors.disabled;
    Rect sq = SquareRect(rect);
    // Brightness times saturation is not linear across a triangle, so the square is a grid.
    constexpr int kCells = 8;
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            float s0 = static_cast<float>(i) / kCells, s1 = static_cast<float>(i + 1) / kCells;
            float v0 = 1 - static_cast<float>(j) / kCells,
                  v1 = 1 - static_cast<float>(j + 1) / kCells;
            // Neighbouring cells work out their common edge from the same fraction, so they meet
            // without a seam.
            float x0 = sq.x + sq.w * s0, x1 = sq.x + sq.w * s1, y0 = sq.y + sq.h * (1 - v0),
                  y1 = sq.y + sq.h * (1 - v1);
            Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            Color cols[4] = {Multiply(ColorFromHSV(hue_, s0, v0), tint),
                             Multiply(ColorFromHSV(hue_, s1, v0), tint),
                             Multiply(ColorFromHSV(hue_, s1, v1), tint),
                             Multiply(ColorFromHSV(hue_, s0, v1), tint)};
            ctx.Gradient(m, corners, cols);
        }
    }
    Rect hr = HueRect(rect);
    // Between multiples of one sixth, hue changes the RGB channels linearly, so six plain
    // gradients reproduce the bar.
    for (int k = 0; k < 6; ++k) {
        float h0 = k / 6.0f, h1 = (k + 1) / 6.0f;
        float y0 = hr.y + hr.h * h0, y1 = hr.y + hr.h * h1;
        Vec2 corners[4] = {{hr.x, y0}, {hr.x + hr.w, y0}, {hr.x + hr.w, y1}, {hr.x, y1}};
        // Hue 1 is the same red as hue 0; the last band stops just short of the full turn.
        Color a = Multiply(ColorFromHSV(h0, 1, 1), tint),
              b = Multiply(ColorFromHSV(h1 >= 1 ? 0.9999f : h1, 1, 1), tint);
        Color cols[4] = {a, a, b, b};
        ctx.Gradient(m, corners, cols);
    }
    // Markers: a ring around the picked point (dark and light so it shows on any colour), a bar on
    // the hue.
    Vec2 at{sq.x + sq.w * saturation_, sq.y + sq.h * (1 - value_)};
    // The floor of 4 keeps the innermost side, 2k - 8, from going negative. A square 200 wide
    // gives k = 6 and nested sides of 12, 8 and 4.
    float k = std::max(4.0f, sq.w * 0.03f);
    ctx.Fill(m, {at.x - k, at.y - k, 2 * k, 2 * k}, {0, 0, 0, 1});
    ctx.Fill(m, {at.x - k + 2, at.y - k + 2, 2 * k - 4, 2 * k - 4}, {1, 1, 1, 1});
    ctx.Fill(m, {at.x - k + 4, at.y - k + 4, 2 * k - 8, 2 * k - 8}, color());
    float hy = hr.y + hr.h * hue_;
    ctx.Fill(m, {hr.x - 3, hy - 3, hr.w + 6, 6}, {0, 0, 0, 1});
    ctx.Fill(m, {hr.x - 1, hy - 1, hr.w + 2, 2}, {1, 1, 1, 1});
}

}  // namespace engine::ui
