#include "engine/ui/text_label_3d.h"

#include "engine/scene/game_object.h"
#include "engine/ui/draw_context.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

void TextLabel3D::Build(Font& font, WorldUiDraw& out) const {
    out.list.Clear();
    out.layer = game_object().layer;
    // Layout works y-down; the model matrix turns it y-up.
    out.model = transform().LocalToWorld() * Mat4::TRS({}, Quat::Identity(), {1, -1, 1});
    if (text.empty() || character_size <= 0)
        return;
    float ppu = static_cast<float>(resolution) / character_size;
    TextStyle style{character_size, alignment, false, line_spacing, color};
    // A zero-sized box at the origin: the alignment places the text about the object's origin.
    TextLayout layout = LayoutText(font, ParseRichText(text, rich_text), style, {0, 0}, ppu);
    DrawContext ctx(out.list, &font);
    DrawTextLayout(ctx, layout, {}, Affine2D{}, ppu);
}

}  // namespace engine::ui
