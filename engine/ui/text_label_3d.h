#pragma once
// A text label standing in the 3D scene without a canvas (target signs on speed traps).
// It lies in its object's XY plane, reading along +X with +Y up, aligned about the object's origin.

#include <string>
#include <string_view>

#include "engine/render/tintable.h"
#include "engine/scene/component.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {

struct WorldUiDraw;

class TextLabel3D : public Cloneable<TextLabel3D>, public Tintable {
public:
    /// UTF-8; may hold rich-text tags.
    std::string text;
    Color color = Color::White();
    /// Font size in metres.
    float character_size = 0.5f;
    TextAnchor alignment = TextAnchor::kMiddleCenter;
    bool rich_text = true;
    float line_spacing = 1;
    /// Glyph pixels baked per font size (sharpness).
    int resolution = 64;

    Color tint() const override { return color; }
    void SetTint(Color c) override { color = c; }

    /// Fills `out` with this label's triangles and model matrix.
    void Build(Font& font, WorldUiDraw& out) const;
    std::string_view type_name() const override { return "TextLabel3D"; }
};

}  // namespace engine::ui
