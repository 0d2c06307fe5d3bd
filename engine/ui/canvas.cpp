/*
 * Sizes a canvas and hands its root rectangle and matrix down the object tree. Layout first fixes
 * the scale, or the model matrix of a world canvas, and then recurses from parent to child,
 * because each child is placed inside the rectangle its parent has just received.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {
namespace {

// Objects without a RectTransform take their parent's rectangle.
void LayoutChildren(GameObject& object, const Rect& rect, const Affine2D& matrix, Canvas* canvas) {
    for (GameObject* child : object.transform().children()) {
        // An inactive child is skipped with its whole subtree.
        if (!child->active_self())
            continue;
        if (auto* rt = child->GetComponent<RectTransform>()) {
            rt->Layout(rect, matrix, canvas);
            LayoutChildren(*child, rt->rect(), rt->matrix(), canvas);
        } else {
            LayoutChildren(*child, rect, matrix, canvas);
        }
    }
}

}  // namespace

float Canvas::ScaleFactorFor(Vec2 screen) const {
    if (render_mode == RenderMode::kWorldSpace)
        return 1;
    // A window with no area gives 1, which keeps the logs finite and the division in Layout valid.
    if (reference_resolution.x <= 0 || reference_resolution.y <= 0 || screen.x <= 0 ||
        screen.y <= 0)
        return 1;
    // For 3840×1080 against 1920×1080 the logs are 1 and 0, so a match of 0.5 gives 2^0.5, about
    // 1.41.
    float log_w = std::log2(screen.x / reference_resolution.x);
    float log_h = std::log2(screen.y / reference_resolution.y);
    float m = Clamp01(match_width_or_height);
    return std::exp2(log_w + (log_h - log_w) * m);
}

void Canvas::Layout(Vec2 screen) {
    auto* rt = game_object().GetComponent<RectTransform>();
    Rect root;
    Affine2D matrix;
    if (render_mode == RenderMode::kScreenSpace) {
        scale_factor_ = ScaleFactorFor(screen);
        size_ = screen / scale_factor_;
        root = {0, 0, size_.x, size_.y};
        matrix = Affine2D::Scale({scale_factor_, scale_factor_});
    } else {
        scale_factor_ = 1;
        size_ = rt ? rt->size_delta : Vec2{100, 100};
        Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
        root = {0, 0, size_.x, size_.y};
        // Canvas units are y-down with the origin at the top-left; the object's pivot sits at
        // its transform, and world y points up.
        float u = world_units_per_unit;
        // With size 100×100, a centred pivot and u = 0.01, canvas (0, 0) lands at (-0.5, 0.5) and
        // (50, 50) on the object's origin.
        Mat4 flip = Mat4::TRS({-pivot.x * size_.x * u, pivot.y * size_.y * u, 0}, Quat::Identity(),
                              {u, -u, u});
        model_ = transform().LocalToWorld() * flip;
    }
    if (rt)
        rt->SetLayout(root, matrix, this);
    LayoutChildren(game_object(), root, matrix, this);
}

}  // namespace engine::ui
