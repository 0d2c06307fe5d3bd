/*
 * Turns an image's settings into textured triangles for a DrawContext. Populate first fits the
 * rectangle with DrawRect and finds the matching texture area with SpriteUv, then draws one quad
 * for a simple image. A straight fill trims the rectangle and the texture area by the same share,
 * so the picture is cut off rather than squeezed. A radial fill goes to PopulateRadial, which
 * builds a triangle fan around the centre.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/draw_context.h"

namespace engine::ui {

// Pixels become fractions of the texture: in a 256x128 sprite, the part 64,32,64,32 gives
// 0.25,0.25,0.25,0.25. The null test comes first because the size tests read the sprite.
Rect Image::SpriteUv() const {
    if (!sprite || sprite->width() <= 0 || sprite->height() <= 0 || sprite_rect.w <= 0 || sprite_rect.h <= 0)
        return {0, 0, 1, 1};
    float w = static_cast<float>(sprite->width()), h = static_cast<float>(sprite->height());
    return {sprite_rect.x / w, sprite_rect.y / h, sprite_rect.w / w, sprite_rect.h / h};
}

Rect Image::DrawRect(const Rect& rect) const {
    if (!preserve_aspect || !sprite) return rect;
    float sw = sprite_rect.w > 0 ? sprite_rect.w : static_cast<float>(sprite->width());
    float sh = sprite_rect.h > 0 ? sprite_rect.h : static_cast<float>(sprite->height());
    if (sw <= 0 || sh <= 0 || rect.w <= 0 || rect.h <= 0) return rect;
    // The tighter axis sets the scale: a 200x100 sprite in a 100x100 rectangle gets min(0.5, 1),
    // so it covers 100x50 with 25 free above and below.
    float s = std::min(rect.w / sw, rect.h / sh);
    Vec2 c = rect.center();
    return {c.x - sw * s * 0.5f, c.y - sh * s * 0.5f, sw * s, sh * s};
}

void Image::Populate(DrawContext& ctx, const Rect& rect, const Affine2D& matrix) {
    Color c = draw_color();
    Rect r = DrawRect(rect);
    Rect uv = SpriteUv();
    const Texture* tex = sprite.get();
    if (type == ImageType::kSimple) {
        ctx.Quad(matrix, r, uv, c, tex);
        return;
    }
    float f = Clamp01(fill_amount);
    if (f <= 0) return;
    switch (fill_method) {
        case FillMethod::kHorizontal: {
            // Any origin but kRight fills from the left. From the right at 0.25, a 200 wide
            // rectangle at x 0 keeps x 150 to 200 and the last quarter of the texture area.
            bool from_right = fill_origin == FillOrigin::kRight;
            Rect part{from_right ? r.x + r.w * (1 - f) : r.x, r.y, r.w * f, r.h};
            Rect puv{from_right ? uv.x + uv.w * (1 - f) : uv.x, uv.y, uv.w * f, uv.h};
            ctx.Quad(matrix, part, puv, c, tex);
            break;
        }
        case FillMethod::kVertical: {
            bool from_top = fill_origin == FillOrigin::kTop;
            Rect part{r.x, from_top ? r.y : r.y + r.h * (1 - f), r.w, r.h * f};
            Rect puv{uv.x, from_top ? uv.y : uv.y + uv.h * (1 - f), uv.w, uv.h * f};
            ctx.Quad(matrix, part, puv, c, tex);
            break;
        }
        case FillMethod::kRadial360:
            PopulateRadial(ctx, r, uv, matrix, c);
            break;
    }
}

void Image::PopulateRadial(DrawContext& ctx, const Rect& r, const Rect& uv, const Affine2D& m, Color c) {
    // A fan from the centre. Angles are measured on screen, clockwise from straight up.
    float start = 0;
    switch (fill_origin) {
        case FillOrigin::kTop: start = 0; break;
        case FillOrigin::kRight: start = 90; break;
        case FillOrigin::kBottom: start = 180; break;
        case FillOrigin::kLeft: start = 270; break;
    }
    // The sign carries the direction; a counter-clockwise fill has a negative sweep and end angle
    // below start.
    float sweep = 360 * Clamp01(fill_amount) * (fill_clockwise ? 1 : -1);
    Vec2 centre = r.center();
    float hw = r.w * 0.5f, hh = r.h * 0.5f;
    auto edge_point = [&](float deg) {
        float rad = deg * kDeg2Rad;
        Vec2 d{std::sin(rad), -std::cos(rad)};
        // A ray almost parallel to a side would divide by nearly zero, so that side gets a huge
        // distance and the other one wins the min.
        float tx = std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f;
        float ty = std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f;
        float t = std::min(tx, ty);
        return centre + d * t;
    };
    // Break the boundary at every corner the sweep passes so the edges stay straight.
    std::vector<float> angles{start};
    float corner_angles[4];
    float ca = std::atan2(hw, hh) * kRad2Deg;  // angle of the top-right corner from up
    corner_angles[0] = ca;
    corner_angles[1] = 180 - ca;
    corner_angles[2] = 180 + ca;
    corner_angles[3] = 360 - ca;
    std::vector<float> breaks;
    for (float k : corner_angles) {
        // Whole turns are added because a sweep can leave 0 to 360. In a 200x100 rectangle, half a
        // clockwise fill from kLeft runs from 270 to 450 and passes corners at about 296.6 and
        // 423.4, the latter being 63.4 plus a turn.
        for (float base = -720; base <= 720; base += 360) {
            float a = k + base;
            if (sweep > 0 ? (a > start && a < start + sweep) : (a < start && a > start + sweep)) breaks.push_back(a);
        }
    }
    std::sort(breaks.begin(), breaks.end());
    // The fan joins neighbouring angles, so they must follow the direction of the sweep.
    if (sweep < 0) std::reverse(breaks.begin(), breaks.end());
    angles.insert(angles.end(), breaks.begin(), breaks.end());
    angles.push_back(start + sweep);

    auto to_uv = [&](Vec2 p) {
        return Vec2{uv.x + (r.w != 0 ? (p.x - r.x) / r.w : 0) * uv.w, uv.y + (r.h != 0 ? (p.y - r.y) / r.h : 0) * uv.h};
    };
    std::vector<Vertex2D> verts;
    std::vector<uint32_t> idx;
    verts.push_back({centre, to_uv(centre), c});
    for (float a : angles) {
        Vec2 p = edge_point(a);
        verts.push_back({p, to_uv(p), c});
    }
    // Vertex 0 is the centre, and each triangle joins it to two successive edge points.
    for (uint32_t i = 1; i + 1 < verts.size(); ++i) {
        idx.push_back(0);
        idx.push_back(i);
        idx.push_back(i + 1);
    }
    ctx.Triangles(m, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()),
                  sprite.get());
}

}  // namespace engine::ui
