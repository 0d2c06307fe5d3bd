#pragma once
// A value between a minimum and a maximum, set by pressing or dragging along the slider's
// rectangle, or by arrow keys while selected. The fill and handle rectangles follow the value.

#include <string_view>

#include "engine/scene/handle.h"
#include "engine/ui/callbacks.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

enum class SliderDirection { kLeftToRight, kRightToLeft, kBottomToTop, kTopToBottom };

class Slider : public Cloneable<Slider, Selectable> {
public:
    float min_value = 0;
    float max_value = 1;
    /// Values snap to whole numbers.
    bool whole_numbers = false;
    SliderDirection direction = SliderDirection::kLeftToRight;
    /// Stretched from the start to the value along the slider (anchors rewritten); may be empty.
    Ref<RectTransform> fill_rect;
    /// Anchored at the value along the slider; may be empty.
    Ref<RectTransform> handle_rect;
    /// Runs once per change of the value, with the new value.
    Callbacks<float> on_value_changed;

    float value() const { return value_; }
    /// Clamps (and rounds) the value; notifies when it changed.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    /// Value as 0 … 1 between minimum and maximum.
    float normalized_value() const;
    void SetNormalizedValue(float n) { SetValue(min_value + (max_value - min_value) * Clamp01(n)); }

    bool HandlesDrag() const override { return true; }
    bool UsesDragThreshold() const override { return false; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    bool OnMove(Vec2 direction) override;
    void OnEnable() override { UpdateVisuals(); }
    std::string_view type_name() const override { return "Slider"; }

private:
    void Set(float v, bool notify);
    void SetFromPointer(Vec2 screen);
    void UpdateVisuals();
    bool horizontal() const {
        return direction == SliderDirection::kLeftToRight ||
               direction == SliderDirection::kRightToLeft;
    }
    bool reversed() const {
        // Screen y grows downwards, so a bottom-to-top slider runs against it.
        return direction == SliderDirection::kRightToLeft ||
               direction == SliderDirection::kBottomToTop;
    }
    float value_ = 0;
};

}  // namespace engine::ui
