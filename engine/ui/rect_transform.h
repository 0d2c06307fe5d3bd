#pragma once
// Layout data of a UI object: anchors in the parent's rectangle, pivot, anchored position and
// size. Scale and rotation come from the object's Transform (local_scale x/y, the turn about Z),
// so code and animation that scale or turn a transform work on widgets too.
// Coordinates are y-down: anchor (0,0) is the parent's top-left corner, +y moves down.

#include <string_view>

#include "engine/scene/component.h"
#include "engine/ui/ui_geometry.h"

namespace engine::ui {

class Canvas;

class RectTransform : public Cloneable<RectTransform> {
public:
    /// Normalised corners in the parent's rectangle the own rectangle is anchored to.
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    /// Normalised point of the own rectangle that anchored_position places and turning turns about.
    Vec2 pivot{0.5f, 0.5f};
    /// Pivot offset from the anchor point, in canvas units. Plain field: eased every frame.
    Vec2 anchored_position;
    /// Added to the anchors' span; with equal anchors this is the size, in canvas units.
    Vec2 size_delta{100, 100};

    /// Anchors at one normalised point of the parent (size_delta is then the size).
    void SetAnchor(Vec2 point) { anchor_min = anchor_max = point; }
    /// Fills the parent, inset by `inset` canvas units on every side.
    void Stretch(float inset = 0);

    // --- Results of the last layout pass ---
    /// Own rectangle in local units (the pivot at 0,0).
    const Rect& rect() const { return rect_; }
    /// Local units to canvas output: window pixels for screen canvases, canvas units for world
    /// ones.
    const Affine2D& matrix() const { return matrix_; }
    /// Window pixel to local units (screen canvases).
    Vec2 ScreenToLocal(Vec2 screen) const { return matrix_.Inverse().Apply(screen); }
    Vec2 LocalToScreen(Vec2 local) const { return matrix_.Apply(local); }
    /// Whether a window pixel falls inside the own rectangle (turned and scaled as drawn).
    bool ContainsScreenPoint(Vec2 screen) const { return rect_.Contains(ScreenToLocal(screen)); }
    /// Axis-aligned bounds of the own rectangle in window pixels.
    Rect ScreenBounds() const;
    /// The canvas this rectangle was laid out in last; null before the first layout.
    Canvas* canvas() const { return canvas_; }

    /// Lays out this rectangle inside a parent rectangle (local units of the parent,
    /// `parent_matrix`).
    void Layout(const Rect& parent_rect, const Affine2D& parent_matrix, Canvas* canvas);
    /// Sets the results directly (canvas roots).
    void SetLayout(const Rect& rect, const Affine2D& matrix, Canvas* canvas) {
        rect_ = rect;
        matrix_ = matrix;
        canvas_ = canvas;
    }

    std::string_view type_name() const override { return "RectTransform"; }

private:
    Rect rect_{-50, -50, 100, 100};
    Affine2D matrix_;
    Canvas* canvas_ = nullptr;
};

/// The turn of a transform about its Z axis, in degrees (counter-clockwise as seen on screen).
float ZAngleOf(const Quat& rotation);

}  // namespace engine::ui
