/*
 * Connects a label's fields to the shared layout code: drawing and measuring both go through
 * Layout, so a measured size follows the same wrapping and pixel scale rules as the drawn text.
 */
#include "engine/ui/text.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_context.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

TextLayout Text::Layout(Font& font, Vec2 box, float ppu) const {
    TextStyle style{font_size, alignment, wrap, line_spacing, draw_color()};
    return LayoutText(font, ParseRichText(text, rich_text), style, box, ppu);
}

Vec2 Text::PreferredSize() const {
    auto* ui = world().Get<UiSystem>();
    if (!ui)
        return {};
    const RectTransform* rt = game_object().GetComponentInParent<RectTransform>();
    // Width 0 turns wrapping off in LayoutText, so such a text is measured on its own line breaks;
    // the zero height affects placement, not size.
    float width = wrap && rt ? rt->rect().w : 0;
    float ppu = rt && rt->canvas() ? rt->canvas()->scale_factor() : 1;
    return Layout(ui->font(), {width, 0}, ppu).size;
}

void Text::Populate(DrawContext& ctx, const Rect& rect, const Affine2D& matrix) {
    if (!ctx.font() || text.empty())
        return;
    TextLayout layout = Layout(*ctx.font(), rect.size(), ctx.text_pixels_per_unit);
    DrawTextLayout(ctx, layout, rect, matrix, ctx.text_pixels_per_unit);
}

}  // namespace engine::ui
