/*
 * Turns input into a value and the value into anchors. Presses and drags become a position from 0
 * to 1, moves become steps, and both end in Set, which clamps, rounds, stores and then moves the
 * fill and handle. Positions run left to right and top to bottom, so reversed directions are
 * flipped once on the way in and once on the way out.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"

namespace engine::ui {

float Slider::normalized_value() const {
    if (Approximately(min_value, max_value))
        return 0;
    return InverseLerp(min_value, max_value, value_);
}

void Slider::Set(float v, bool notify) {
    if (!std::isfinite(v))
        return;
    // The ends are sorted because min_value may exceed max_value, which makes the slider count
    // downwards.
    float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
    v = Clamp(v, lo, hi);
    if (whole_numbers)
        v = std::round(v);
    if (v == value_) {
        // An unchanged value still refreshes the anchors, since the range or direction may have
        // changed.
        UpdateVisuals();
        return;
    }
    value_ = v;
    UpdateVisuals();
    if (notify)
        on_value_changed.Invoke(value_);
}

void Slider::UpdateVisuals() {
    float n = normalized_value();
    // Right to left with n = 0.25 gives at = 0.75: the fill covers 0.75 to 1 and the handle sits
    // at 0.75.
    float at = reversed() ? 1 - n : n;
    int axis = horizontal() ? 0 : 1;
    auto set = [axis](Vec2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
    if (RectTransform* fill = fill_rect.get()) {
        fill->anchor_min = {0, 0};
        fill->anchor_max = {1, 1};
        if (reversed())
            set(fill->anchor_min, at);
        else
            set(fill->anchor_max, at);
    }
    if (RectTransform* handle = handle_rect.get()) {
        handle->anchor_min = axis == 0 ? Vec2{at, 0} : Vec2{0, at};
        handle->anchor_max = axis == 0 ? Vec2{at, 1} : Vec2{1, at};
    }
}

void Slider::SetFromPointer(Vec2 screen) {
    const auto* rt = game_object().GetComponent<RectTransform>();
    if (!rt)
        return;
    Vec2 local = rt->ScreenToLocal(screen);
    const Rect& r = rt->rect();
    float t = horizontal() ? (r.w != 0 ? (local.x - r.x) / r.w : 0)
                           : (r.h != 0 ? (local.y - r.y) / r.h : 0);
    t = Clamp01(t);
    SetNormalizedValue(reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    SetFromPointer(e.position);
}

bool Slider::OnMove(Vec2 d) {
    // The screen direction in which the value grows.
    Vec2 grows = direction == SliderDirection::kLeftToRight   ? Vec2{1, 0}
                 : direction == SliderDirection::kRightToLeft ? Vec2{-1, 0}
                 : direction == SliderDirection::kBottomToTop ? Vec2{0, -1}
                                                              : Vec2{0, 1};
    float along = d.x * grows.x + d.y * grows.y;
    if (std::fabs(along) < 0.5f)
        return false;
    // A range of 0 to 50 moves by 5 per step.
    float step = whole_numbers ? 1.0f : (max_value - min_value) * 0.1f;
    SetValue(value_ + (along > 0 ? step : -step));
    return true;
}

}  // namespace engine::ui
