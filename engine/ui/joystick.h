#pragma once
// An on-screen stick: the finger's offset from the centre, as a vector with x right and y up,
// length at most 1. The handle follows the finger and springs back on release.

#include <string_view>

#include "engine/scene/handle.h"
#include "engine/ui/callbacks.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Joystick : public Cloneable<Joystick, Selectable> {
public:
    Joystick() { navigable = false; }
    /// Moved to show the stick's offset (anchored at the centre); may be empty.
    Ref<RectTransform> handle;
    /// Offset in canvas units that reads as full deflection; 0 uses half the smaller side.
    float range = 0;
    /// Deflections shorter than this (0 … 1) read as zero.
    float dead_zone = 0;
    /// Runs once per change, with the new vector.
    Callbacks<Vec2> on_value_changed;

    /// x right, y up, each −1 … 1, length ≤ 1.
    Vec2 value() const { return value_; }
    /// Finger holding the stick, or −1.
    int pointer_id() const { return pointer_; }

    bool HandlesDrag() const override { return true; }
    bool UsesDragThreshold() const override { return false; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;
    std::string_view type_name() const override { return "Joystick"; }

private:
    void Follow(Vec2 screen);
    void Set(Vec2 v);
    float Range() const;
    Vec2 value_;
    int pointer_ = -1;
};

}  // namespace engine::ui
