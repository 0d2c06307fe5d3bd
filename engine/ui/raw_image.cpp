/*
 * Draws the chosen part of a texture over the full rectangle as one quad.
 */
#include "engine/ui/raw_image.h"

#include "engine/ui/draw_context.h"

namespace engine::ui {

void RawImage::Populate(DrawContext& ctx, const Rect& rect, const Affine2D& matrix) {
    ctx.Quad(matrix, rect, uv_rect, draw_color(), texture.get());
}

}  // namespace engine::ui
