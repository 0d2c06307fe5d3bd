#pragma once
// A panel or picture: a solid colour, or a sprite (a texture, optionally a sub-rectangle of it),
// drawn whole or filled part-way (gauges, timers).

#include <memory>
#include <string_view>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

enum class ImageType { kSimple, kFilled };
enum class FillMethod { kHorizontal, kVertical, kRadial360 };
/// Where a fill starts. Horizontal: kLeft/kRight; vertical: kBottom/kTop; radial: the edge it
/// starts at.
enum class FillOrigin { kLeft, kRight, kBottom, kTop };

class Image : public Cloneable<Image, Graphic> {
public:
    /// Texture to draw; null draws the colour alone.
    std::shared_ptr<Texture> sprite;
    /// Part of the sprite in texture pixels (top-left origin); width 0 uses all of it.
    Rect sprite_rect;
    ImageType type = ImageType::kSimple;
    FillMethod fill_method = FillMethod::kHorizontal;
    FillOrigin fill_origin = FillOrigin::kLeft;
    /// Part shown by a filled image, 0 … 1.
    float fill_amount = 1;
    /// Radial fills: turn clockwise from the origin.
    bool fill_clockwise = true;
    /// Fit the sprite inside the rectangle keeping its width-to-height ratio, centred.
    bool preserve_aspect = false;

    void Populate(DrawContext& ctx, const Rect& rect, const Affine2D& matrix) override;
    /// Rectangle actually covered before filling (the fitted one with preserve_aspect).
    Rect DrawRect(const Rect& rect) const;
    std::string_view type_name() const override { return "Image"; }

private:
    Rect SpriteUv() const;
    void PopulateRadial(DrawContext& ctx, const Rect& r, const Rect& uv, const Affine2D& m,
                        Color c);
};

}  // namespace engine::ui
