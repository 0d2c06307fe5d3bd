#pragma once
// A text label: UTF-8 text with the game's colour tags, laid out in its rectangle.

#include <string>
#include <string_view>

#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {

class Text : public Cloneable<Text, Graphic> {
public:
    Text() { raycast_target = false; }  // labels over buttons and drag surfaces never block them

    /// UTF-8; may hold rich-text tags.
    std::string text;
    /// Canvas units.
    float font_size = 32;
    TextAnchor alignment = TextAnchor::kUpperLeft;
    /// Break lines at spaces to fit the width.
    bool wrap = true;
    /// Read colour, size and bold tags; when false tags are shown as written.
    bool rich_text = true;
    float line_spacing = 1;

    /// Size the text needs at its current width, canvas units; zero without a UI system.
    Vec2 PreferredSize() const;
    /// Lays the text out in a box (canvas units) at `pixels_per_unit`.
    TextLayout Layout(Font& font, Vec2 box, float pixels_per_unit) const;

    void Populate(DrawContext& ctx, const Rect& rect, const Affine2D& matrix) override;
    std::string_view type_name() const override { return "Text"; }
};

}  // namespace engine::ui
