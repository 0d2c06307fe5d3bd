#pragma once
// A hue/saturation/value colour picker: a saturation (left to right) by value (bottom to top)
// square and a hue bar on its right. Pressing or dragging in either reports the new colour.

#include <string_view>

#include "engine/ui/callbacks.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class ColorPicker : public Cloneable<ColorPicker, Selectable> {
public:
    /// Share of the width taken by the hue bar, and by the gap before it.
    float hue_bar_fraction = 0.12f;
    float gap_fraction = 0.04f;
    /// Runs once per change, with the new colour (alpha 1).
    Callbacks<Color> on_color_changed;

    Color color() const { return ColorFromHSV(hue_, saturation_, value_); }
    float hue() const { return hue_; }
    float saturation() const { return saturation_; }
    float value() const { return value_; }
    /// Moves the picker to a colour; notifies only when asked.
    void SetColor(Color c, bool notify = false);
    void SetHsv(float h, float s, float v, bool notify = false);

    bool HandlesDrag() const override { return true; }
    bool UsesDragThreshold() const override { return false; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void Populate(DrawContext& ctx, const Rect& rect, const Affine2D& matrix) override;
    std::string_view type_name() const override { return "ColorPicker"; }

    /// Areas of the square and the hue bar inside `rect`.
    Rect SquareRect(const Rect& rect) const;
    Rect HueRect(const Rect& rect) const;

private:
    void Pick(Vec2 screen, bool first);
    float hue_ = 0, saturation_ = 1, value_ = 1;
    enum class Part { kNone, kSquare, kHue } dragging_ = Part::kNone;
};

}  // namespace engine::ui
