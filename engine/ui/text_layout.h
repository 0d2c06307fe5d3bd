#pragma once
// Lays styled text out in a box: UTF-8 decoding, kerning, word wrap, line breaks and alignment.
// Shared by screen texts, dropdown lists and 3D labels.

#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/ui_geometry.h"

namespace engine {
class Texture;
}

namespace engine::ui {

class DrawContext;
class Font;

enum class TextAnchor {
    kUpperLeft,
    kUpperCenter,
    kUpperRight,
    kMiddleLeft,
    kMiddleCenter,
    kMiddleRight,
    kLowerLeft,
    kLowerCenter,
    kLowerRight
};

struct TextStyle {
    /// Canvas units.
    float font_size = 32;
    TextAnchor alignment = TextAnchor::kUpperLeft;
    /// Break lines at spaces to fit the box width.
    bool wrap = true;
    /// Multiplier on the font's line height.
    float line_spacing = 1;
    /// Colour of runs without a colour tag (the widget's drawn colour).
    Color color = Color::White();
};

struct PlacedGlyph {
    /// Quad in canvas units, relative to the box's top-left corner.
    Rect quad;
    Rect uv;
    Color color;
    const Texture* texture = nullptr;
    /// Drawn a second time a pixel to the right (bold).
    bool bold = false;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    /// Extent of the laid-out lines, canvas units.
    Vec2 size;
    int line_count = 0;
};

/// Lays `runs` out in a box of `box` size (canvas units; width ≤ 0 never wraps), glyphs baked
/// at `pixels_per_unit` pixels per canvas unit.
TextLayout LayoutText(Font& font, const std::vector<TextRun>& runs, const TextStyle& style,
                      Vec2 box, float pixels_per_unit);
/// Adds the glyphs of a layout placed in `rect` (local units) to the draw list.
void DrawTextLayout(DrawContext& ctx, const TextLayout& layout, const Rect& rect,
                    const Affine2D& matrix, float pixels_per_unit);

}  // namespace engine::ui
