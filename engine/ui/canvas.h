#pragma once
// Root of a UI tree. A screen canvas lays its children out in a virtual screen of the reference
// resolution, scaled to the window: the scale factor blends between matching the width and
// matching the height in log space (match 0 = width, 1 = height, 0.5 = halfway), so a layout made
// at 1920×1080 keeps its proportions on a 1280×720 window and stays usable on a 19.5:9 phone.
// A world canvas is a flat panel in the 3D scene, drawn by the renderer with its model matrix.

#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_geometry.h"

namespace engine::ui {

enum class RenderMode { kScreenSpace, kWorldSpace };

class Canvas : public Cloneable<Canvas> {
public:
    RenderMode render_mode = RenderMode::kScreenSpace;
    /// Screen canvases draw in ascending order; later ones are on top and take pointers first.
    int sort_order = 0;
    /// Virtual screen size the layout is authored at, in canvas units.
    Vec2 reference_resolution{1920, 1080};
    /// 0 matches the width, 1 the height, in between blends in log space.
    float match_width_or_height = 1.0f;
    /// World canvases: metres per canvas unit.
    float world_units_per_unit = 0.01f;
    /// World canvases: glyph pixels baked per canvas unit (sharper text when larger).
    float text_pixels_per_unit = 1.0f;

    /// Window pixels per canvas unit for a window of `screen` pixels (1 for world canvases).
    float ScaleFactorFor(Vec2 screen) const;
    /// Scale factor of the last layout.
    float scale_factor() const { return scale_factor_; }
    /// Size of the root rectangle in canvas units after the last layout.
    Vec2 size() const { return size_; }
    /// World canvases: canvas units (y-down, origin at the root rectangle's top-left) to world.
    const Mat4& model_matrix() const { return model_; }

    /// Lays out the whole tree for a window of `screen` pixels.
    void Layout(Vec2 screen);

    std::string_view type_name() const override { return "Canvas"; }

private:
    float scale_factor_ = 1;
    Vec2 size_{1920, 1080};
    Mat4 model_;
};

}  // namespace engine::ui
