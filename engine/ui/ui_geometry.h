#pragma once
// Small 2D geometry of the UI: rectangles and affine maps. UI space is y-down, origin top-left,
// like window pixels.

#include <cmath>

#include "engine/core/math.h"

namespace engine::ui {

/// Axis-aligned rectangle: top-left corner and size.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const Rect&) const = default;
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + w, y + h}; }
    Vec2 size() const { return {w, h}; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
    /// The point at normalised coordinates (0,0 top-left … 1,1 bottom-right).
    Vec2 At(Vec2 n) const { return {x + w * n.x, y + h * n.y}; }
};

/// 2D affine map: p' = (a·x + c·y + tx, b·x + d·y + ty).
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine2D Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2D Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    /// Turns counter-clockwise on screen by `degrees` (y points down).
    static Affine2D Rotate(float degrees) {
        float r = degrees * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
        return {cs, -sn, sn, cs, 0, 0};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float Determinant() const { return a * d - b * c; }
    /// Inverse map; a degenerate map (zero scale) inverts to one that sends everything far away.
    Affine2D Inverse() const {
        float det = Determinant();
        if (std::fabs(det) < 1e-12f)
            return {0, 0, 0, 0, 1e30f, 1e30f};
        float id = 1.0f / det;
        Affine2D r{d * id, -b * id, -c * id, a * id, 0, 0};
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
};

/// a then b: (a * b).Apply(p) == a.Apply(b.Apply(p)).
inline Affine2D operator*(const Affine2D& a, const Affine2D& b) {
    return {a.a * b.a + a.c * b.b, a.b * b.a + a.d * b.b,          a.a * b.c + a.c * b.d,
            a.b * b.c + a.d * b.d, a.a * b.tx + a.c * b.ty + a.tx, a.b * b.tx + a.d * b.ty + a.ty};
}

/// Channel-wise product (tints multiply colours).
constexpr Color Multiply(Color x, Color y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}

}  // namespace engine::ui
