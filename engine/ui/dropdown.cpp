/*
 * Keeps a chosen option index and runs the list that changes it, by pointer or by keyboard. A
 * press notes whether the list was open, the release picks an item, and the click that follows
 * opens a closed list; OnSubmit opens or picks without a pointer. Drawing and hit testing both
 * take their geometry from ListRect and ItemHeight, so they agree on where an item is.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_context.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

Dropdown::Dropdown() = default;

// With three options, 7 becomes 2; with none the value is 0. The caption is refreshed even if the
// index stays the same, since the option's text may have changed.
void Dropdown::Set(int v, bool notify) {
    int n = static_cast<int>(options.size());
    v = n == 0 ? 0 : std::clamp(v, 0, n - 1);
    bool changed = v != value_;
    value_ = v;
    RefreshCaption();
    if (changed && notify)
        on_value_changed.Invoke(value_);
}

void Dropdown::RefreshCaption() {
    if (Text* t = caption_text.get())
        t->text = value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[value_]
                                                                           : std::string();
}

void Dropdown::Show() {
    if (!IsInteractable() || options.empty())
        return;
    open_ = true;
    // options can have shrunk since the value was set.
    highlight_ = std::clamp(value_, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::Hide() {
    open_ = false;
    pressed_item_ = -1;
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

float Dropdown::ItemHeight() const {
    if (item_height > 0)
        return item_height;
    const auto* rt = game_object().GetComponent<RectTransform>();
    return rt && rt->rect().h > 0 ? rt->rect().h : 40;
}

Rect Dropdown::ListRect() const {
    const auto* rt = game_object().GetComponent<RectTransform>();
    if (!rt)
        return {};
    Rect r = rt->rect();
    float h = ItemHeight() * static_cast<float>(options.size());
    Rect below{r.x, r.y + r.h, r.w, h};
    // Open upwards when the list would leave the bottom of the window.
    if (const Canvas* canvas = rt->canvas()) {
        // Both ends are checked in window pixels. If the list fits neither below nor above, it
        // stays below.
        float bottom = rt->matrix().Apply({below.x, below.y + below.h}).y;
        float screen_h = canvas->size().y * canvas->scale_factor();
        if (bottom > screen_h && rt->matrix().Apply({r.x, r.y - h}).y >= 0)
            return {r.x, r.y - h, r.w, h};
    }
    return below;
}

int Dropdown::ItemAt(Vec2 screen) const {
    const auto* rt = game_object().GetComponent<RectTransform>();
    if (!open_ || !rt)
        return -1;
    Vec2 local = rt->ScreenToLocal(screen);
    Rect list = ListRect();
    if (!list.Contains(local))
        return -1;
    // With items 40 high, 95 units down the list gives 2. The clamp covers rounding at the bottom
    // edge.
    int i = static_cast<int>((local.y - list.y) / ItemHeight());
    return std::clamp(i, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::MoveHighlight(int step) {
    if (options.empty())
        return;
    highlight_ = std::clamp(highlight_ + step, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // Saved before Hide can change it: a press on the dropdown's own box closes the list, and
    // without this the click of the same tap would open it again.
    press_while_open_ = open_;
    if (!open_)
        return;
    pressed_item_ = ItemAt(e.position);
    if (pressed_item_ < 0)
        Hide();
}

void Dropdown::OnPointerUp(const PointerEventData& e) {
    Selectable::OnPointerUp(e);
    if (press_while_open_ && open_ && pressed_item_ >= 0 && ItemAt(e.position) == pressed_item_) {
        // Hide resets pressed_item_, so the index is copied first. The list is already closed when
        // the change callbacks run.
        int picked = pressed_item_;
        Hide();
        SetValue(picked);
    }
    pressed_item_ = -1;
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (!press_while_open_)
        Show();
}

void Dropdown::OnSubmit() {
    if (!open_) {
        Show();
        return;
    }
    int picked = highlight_;
    Hide();
    SetValue(picked);
}

void Dropdown::PopulateList(DrawContext& ctx) {
    const auto* rt = game_object().GetComponent<RectTransform>();
    if (!open_ || !rt)
        return;
    Rect list = ListRect();
    const Affine2D& m = rt->matrix();
    ctx.Fill(m, list, list_color);
    float ih = ItemHeight();
    float size = list_font_size > 0 ? list_font_size : caption_text ? caption_text->font_size : 28;
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        Rect item{list.x, list.y + ih * static_cast<float>(i), list.w, ih};
        // The keyboard's item and the pressed one can be lit at the same time.
        if (i == highlight_ || i == pressed_item_)
            ctx.Fill(m, item, highlight_color);
        if (!ctx.font())
            continue;
        TextStyle style{size, TextAnchor::kMiddleLeft, false, 1, item_text_color};
        Rect inset{item.x + 10, item.y, item.w - 20, item.h};
        TextLayout layout = LayoutText(*ctx.font(), ParseRichText(options[i]), style, inset.size(),
                                       ctx.text_pixels_per_unit);
        DrawTextLayout(ctx, layout, inset, m, ctx.text_pixels_per_unit);
    }
}

}  // namespace engine::ui
