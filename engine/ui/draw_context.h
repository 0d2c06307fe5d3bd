#pragma once
// Builds a DrawList2D from widget geometry: local rectangles mapped through a widget's matrix,
// consecutive triangles with the same texture and clip merged into one command.

#include "engine/render/draw_list_2d.h"
#include "engine/ui/ui_geometry.h"

namespace engine {
class Texture;
}

namespace engine::ui {

class Font;
class Selectable;

class DrawContext {
public:
    DrawContext(DrawList2D& list, Font* font) : list_(&list), font_(font) {}

    /// Glyph pixels per canvas unit for text drawn now (the canvas scale, or a world canvas'
    /// setting).
    float text_pixels_per_unit = 1;
    /// The font for text; may be null (text then draws nothing).
    Font* font() const { return font_; }
    /// The selectable the keyboard is on, drawn highlighted; may be null.
    const Selectable* selected = nullptr;

    /// Clip rectangle in output units for what follows; width 0 turns clipping off.
    void SetClip(const Rect& clip) { clip_ = clip; }
    const Rect& clip() const { return clip_; }

    /// A rectangle `r` (local units) through `m`, with texture coordinates `uv` (0,0 top-left).
    void Quad(const Affine2D& m, const Rect& r, const Rect& uv, Color color,
              const Texture* texture = nullptr, bool alpha_mask = false);
    /// A solid rectangle.
    void Fill(const Affine2D& m, const Rect& r, Color color) { Quad(m, r, {0, 0, 1, 1}, color); }
    /// Four corners (local units, clockwise from top-left) with a colour each.
    void Gradient(const Affine2D& m, const Vec2 (&corners)[4], const Color (&colors)[4]);
    /// Triangles: local positions, texture coordinates, one colour.
    void Triangles(const Affine2D& m, const Vertex2D* vertices, int vertex_count,
                   const uint32_t* indices, int index_count, const Texture* texture = nullptr,
                   bool alpha_mask = false);

    DrawList2D& list() { return *list_; }

private:
    void Begin(const Texture* texture, bool alpha_mask);
    DrawList2D* list_;
    Font* font_;
    Rect clip_;
};

}  // namespace engine::ui
