#pragma once
// Base of every drawn widget: a colour animation and tints can drive, and whether it catches
// pointers. A graphic that catches a pointer passes it to the nearest widget at or above it
// that handles pointers; with none, it blocks the widgets beneath (a modal backdrop).

#include "engine/render/tintable.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_geometry.h"

namespace engine::ui {

class DrawContext;
class RectTransform;

class Graphic : public Component, public Tintable {
public:
    /// Base colour; alpha 0 draws nothing but can still catch pointers.
    Color color = Color::White();
    /// Catches pointers over its rectangle.
    bool raycast_target = true;

    Color tint() const override { return color; }
    void SetTint(Color c) override { color = c; }

    /// Set by a selectable that uses this graphic: its state colour, multiplied in when drawn.
    void SetStateTint(Color c) { state_tint_ = c; }
    Color state_tint() const { return state_tint_; }
    /// Colour to draw with: base colour times state tint.
    Color draw_color() const { return Multiply(color, state_tint_); }

    /// Adds this graphic's triangles for its rectangle `rect` mapped by `matrix`.
    virtual void Populate(DrawContext& ctx, const Rect& rect, const Affine2D& matrix) = 0;

private:
    Color state_tint_ = Color::White();
};

}  // namespace engine::ui
