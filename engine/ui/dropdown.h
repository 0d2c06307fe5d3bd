#pragma once
// A choice among text options. A tap opens a list under it (above it when there is no room);
// while open the list takes every pointer: a tap on an item picks it, a tap elsewhere closes it.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/ui/callbacks.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace engine::ui {

class Dropdown : public Cloneable<Dropdown, Selectable> {
public:
    Dropdown();
    std::vector<std::string> options;
    /// Shows the chosen option; may be empty.
    Ref<Text> caption_text;
    /// Height of a list item in canvas units; 0 uses the dropdown's own height.
    float item_height = 0;
    /// Canvas units; 0 uses the caption's size (or 28).
    float list_font_size = 0;
    Color list_color{0.12f, 0.12f, 0.14f, 0.96f};
    Color item_text_color = Color::White();
    Color highlight_color{0.3f, 0.45f, 0.8f, 1};
    /// Runs once per change, with the new option index.
    Callbacks<int> on_value_changed;

    int value() const { return value_; }
    /// Clamps to the options; notifies when it changed.
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    bool is_open() const { return open_; }
    void Show();
    void Hide();
    /// Item index under a window pixel while open, else −1.
    int ItemAt(Vec2 screen) const;
    /// Item the keyboard is on while open.
    int highlighted() const { return highlight_; }
    void MoveHighlight(int step);

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnSubmit() override;
    void OnDisable() override;
    /// Draws the open list (called after every canvas, so it is on top).
    void PopulateList(DrawContext& ctx);
    std::string_view type_name() const override { return "Dropdown"; }

private:
    void Set(int v, bool notify);
    void RefreshCaption();
    /// The list's rectangle in the dropdown's local units.
    Rect ListRect() const;
    float ItemHeight() const;
    int value_ = 0;
    bool open_ = false;
    int highlight_ = 0;
    int pressed_item_ = -1;
    bool press_while_open_ = false;
};

}  // namespace engine::ui
