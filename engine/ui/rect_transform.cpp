/*
 * Computes where a UI rectangle lies from its anchors, pivot and Transform. Layout needs the
 * parent's finished rectangle and matrix, and stores results that ScreenBounds and the point
 * conversions read later.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"

namespace engine::ui {

void RectTransform::Stretch(float inset) {
    anchor_min = {0, 0};
    anchor_max = {1, 1};
    anchored_position = {0, 0};
    size_delta = {-2 * inset, -2 * inset};
}

Rect RectTransform::ScreenBounds() const {
    Vec2 corners[4] = {matrix_.Apply(rect_.min()), matrix_.Apply({rect_.x + rect_.w, rect_.y}),
                       matrix_.Apply(rect_.max()), matrix_.Apply({rect_.x, rect_.y + rect_.h})};
    Vec2 lo = corners[0], hi = corners[0];
    for (Vec2 c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void RectTransform::Layout(const Rect& parent, const Affine2D& parent_matrix, Canvas* canvas) {
    Vec2 lo = parent.At(anchor_min), hi = parent.At(anchor_max);
    Vec2 span = hi - lo;
    Vec2 size = span + size_delta;
    Vec2 anchor_point{lo.x + span.x * pivot.x, lo.y + span.y * pivot.y};
    Vec2 pivot_at = anchor_point + anchored_position;
    // The pivot is the local origin: with anchors 0 and 1 in an 800 wide parent and size_delta.x
    // -20, the width is 780 and a centred pivot puts x at -390.
    rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    const Transform& t = transform();
    // Points are scaled, turned, then moved to the pivot's place, so the pivot stays fixed.
    matrix_ = parent_matrix * Affine2D::Translate(pivot_at) *
              Affine2D::Rotate(ZAngleOf(t.local_rotation())) *
              Affine2D::Scale({t.local_scale().x, t.local_scale().y});
    canvas_ = canvas;
}

float ZAngleOf(const Quat& rotation) {
    Vec3 r = rotation * Vec3::Right();
    // An x axis pointing straight along Z has no direction on screen.
    if (std::fabs(r.x) < 1e-9f && std::fabs(r.y) < 1e-9f)
        return 0;
    return std::atan2(r.y, r.x) * kRad2Deg;
}

}  // namespace engine::ui
