#pragma once
// Any texture drawn over a rectangle: photos, flip-book frames, camera render targets.

#include <memory>
#include <string_view>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class RawImage : public Cloneable<RawImage, Graphic> {
public:
    /// Texture to show, render targets included; null draws the colour alone.
    std::shared_ptr<Texture> texture;
    /// Part of the texture in normalised coordinates (0,0 top-left).
    Rect uv_rect{0, 0, 1, 1};

    void Populate(DrawContext& ctx, const Rect& rect, const Affine2D& matrix) override;
    std::string_view type_name() const override { return "RawImage"; }
};

}  // namespace engine::ui
