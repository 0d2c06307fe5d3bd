#include "engine/ui/widget_factory.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/color_picker.h"
#include "engine/ui/drag_surface.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/world.h"

namespace engine::ui {

Canvas& CreateCanvas(World& world, const std::string& name, int sort_order) {
    GameObject& o = world.CreateObject(name);
    o.AddComponent<RectTransform>();
    Canvas& c = o.AddComponent<Canvas>();
    c.sort_order = sort_order;
    return c;
}

GameObject& CreateUiObject(GameObject& parent, const std::string& name, const RectSpec& spec) {
    GameObject& o = parent.world().CreateObject(name, &parent);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchor_min = spec.anchor_min;
    rt.anchor_max = spec.anchor_max;
    rt.pivot = spec.pivot;
    rt.anchored_position = spec.position;
    rt.size_delta = spec.size;
    return o;
}

Image& CreateImage(GameObject& parent, const std::string& name, const RectSpec& spec, Color color) {
    Image& img = CreateUiObject(parent, name, spec).AddComponent<Image>();
    img.color = color;
    return img;
}

RawImage& CreateRawImage(GameObject& parent, const std::string& name, const RectSpec& spec) {
    return CreateUiObject(parent, name, spec).AddComponent<RawImage>();
}

Text& CreateText(GameObject& parent, const std::string& name, const RectSpec& spec, const std::string& text,
                 float font_size, Color color, TextAnchor alignment) {
    Text& t = CreateUiObject(parent, name, spec).AddComponent<Text>();
    t.text = text;
    t.font_size = font_size;
    t.color = color;
    t.alignment = alignment;
    return t;
}

Button& CreateButton(GameObject& parent, const std::string& name, const RectSpec& spec, const std::string& label,
                     Color color) {
    Image& bg = CreateImage(parent, name, spec, color);
    Button& b = bg.game_object().AddComponent<Button>();
    b.target_graphic = &bg;
    if (!label.empty()) CreateText(bg.game_object(), "Label", RectSpec::Fill(), label, 32, Color::Black());
    return b;
}

Slider& CreateSlider(GameObject& parent, const std::string& name, const RectSpec& spec, float min_value,
                     float max_value, float value) {
    Image& bg = CreateImage(parent, name, spec, {0.25f, 0.25f, 0.28f, 1});
    GameObject& o = bg.game_object();
    Image& fill = CreateImage(o, "Fill", RectSpec::Fill(), {0.35f, 0.6f, 1, 1});
    fill.raycast_target = false;
    Image& handle = CreateImage(o, "Handle", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {spec.size.y, 0}},
                                Color::White());
    Slider& s = o.AddComponent<Slider>();
    s.target_graphic = &handle;
    s.fill_rect = fill.game_object().GetComponent<RectTransform>();
    s.handle_rect = handle.game_object().GetComponent<RectTransform>();
    s.min_value = min_value;
    s.max_value = max_value;
    s.SetValueWithoutNotify(value);
    return s;
}

Toggle& CreateToggle(GameObject& parent, const std::string& name, const RectSpec& spec, bool on) {
    Image& box = CreateImage(parent, name, spec, Color::White());
    Image& mark = CreateImage(box.game_object(), "Checkmark", RectSpec::Fill(spec.size.y * 0.2f), {0.1f, 0.1f, 0.1f, 1});
    mark.raycast_target = false;
    Toggle& t = box.game_object().AddComponent<Toggle>();
    t.target_graphic = &box;
    t.checkmark = &mark.game_object();
    t.SetIsOnWithoutNotify(on);
    return t;
}

Dropdown& CreateDropdown(GameObject& parent, const std::string& name, const RectSpec& spec,
                         std::vector<std::string> options, int value) {
    Image& box = CreateImage(parent, name, spec, Color::White());
    Text& caption = CreateText(box.game_object(), "Caption", RectSpec::Fill(8), "", 28, Color::Black(),
                               TextAnchor::kMiddleLeft);
    Dropdown& d = box.game_object().AddComponent<Dropdown>();
    d.target_graphic = &box;
    d.caption_text = &caption;
    d.options = std::move(options);
    d.SetValueWithoutNotify(value);
    return d;
}

ColorPicker& CreateColorPicker(GameObject& parent, const std::string& name, const RectSpec& spec) {
    return CreateUiObject(parent, name, spec).AddComponent<ColorPicker>();
}

Joystick& CreateJoystick(GameObject& parent, const std::string& name, const RectSpec& spec) {
    Image& base = CreateImage(parent, name, spec, {1, 1, 1, 0.3f});
    Image& knob = CreateImage(base.game_object(), "Handle", RectSpec::At({0.5f, 0.5f}, {}, spec.size * 0.4f),
                              {1, 1, 1, 0.8f});
    knob.raycast_target = false;
    Joystick& j = base.game_object().AddComponent<Joystick>();
    j.target_graphic = &base;
    j.handle = knob.game_object().GetComponent<RectTransform>();
    return j;
}

DragSurface& CreateDragSurface(GameObject& parent, const std::string& name, const RectSpec& spec) {
    return CreateUiObject(parent, name, spec).AddComponent<DragSurface>();
}

}  // namespace engine::ui
