/*
 * Builds UI widgets as small object trees and returns the main component of each, so the caller
 * can go on adjusting it. The functions that take a parent end in CreateUiObject, which copies the
 * placement into a new RectTransform. Simple widgets add one component to that object, while
 * buttons, sliders, toggles, dropdowns and joysticks start from CreateImage, hang child graphics
 * below it and then add their control to the background's own object. The control is wired to its
 * graphics before its starting value is set. CreateCanvas stands apart, because it takes a world
 * instead of a parent.
 */
#include "engine/ui/widget_factory.h"

#include "engine/scene/world.h"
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

namespace engine::ui {

// The object is created without a parent, so the canvas is the root that the other functions build
// under, by way of its game object.
Canvas& CreateCanvas(World& world, const std::string& name, int sort_order) {
    GameObject& o = world.CreateObject(name);
    o.AddComponent<RectTransform>();
    Canvas& c = o.AddComponent<Canvas>();
    c.sort_order = sort_order;
    return c;
}

GameObject& CreateUiObject(GameObject& parent, const std::string& name,
                           const RectPlacement& place) {
    // The parent supplies the world as well, so a child cannot end up in a different world from
    // its parent.
    GameObject& o = parent.world().CreateObject(name, &parent);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchor_min = place.anchor_min;
    rt.anchor_max = place.anchor_max;
    rt.pivot = place.pivot;
    rt.anchored_position = place.position;
    rt.size_delta = place.size;
    return o;
}

Image& CreateImage(GameObject& parent, const std::string& name, const RectPlacement& place,
                   Color color) {
    Image& img = CreateUiObject(parent, name, place).AddComponent<Image>();
    img.color = color;
    return img;
}

RawImage& CreateRawImage(GameObject& parent, const std::string& name, const RectPlacement& place) {
    return CreateUiObject(parent, name, place).AddComponent<RawImage>();
}

Text& CreateText(GameObject& parent, const std::string& name, const RectPlacement& place,
                 const std::string& text, float font_size, Color color, TextAnchor alignment) {
    Text& t = CreateUiObject(parent, name, place).AddComponent<Text>();
    t.text = text;
    t.font_size = font_size;
    t.color = color;
    t.alignment = alignment;
    return t;
}

Button& CreateButton(GameObject& parent, const std::string& name, const RectPlacement& place,
                     const std::string& label, Color color) {
    Image& bg = CreateImage(parent, name, place, color);
    Button& b = bg.game_object().AddComponent<Button>();
    // The image reference is still used after another component was added to the same object, so
    // this relies on components keeping their address.
    b.target_graphic = &bg;
    // An empty label creates no child at all, so code that looks up "Label" later must allow for
    // its absence.
    if (!label.empty())
        CreateText(bg.game_object(), "Label", RectPlacement::Fill(), label, 32, Color::Black());
    return b;
}

Slider& CreateSlider(GameObject& parent, const std::string& name, const RectPlacement& place,
                     float min_value, float max_value, float value) {
    Image& bg = CreateImage(parent, name, place, {0.25f, 0.25f, 0.28f, 1});
    GameObject& o = bg.game_object();
    Image& fill = CreateImage(o, "Fill", RectPlacement::Fill(), {0.35f, 0.6f, 1, 1});
    // Taken out of raycasts so that the fill, which lies over the background, does not catch the
    // pointer itself.
    fill.raycast_target = false;
    // The handle is anchored to the left edge over the full height, and its width is the slider's
    // size.y. A 300 by 40 slider thus gets a handle 40 wide and, with no extra height, 40 high.
    // This holds for a placement whose anchors coincide vertically, where size.y is the real
    // height.
    Image& handle = CreateImage(
        o, "Handle", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {place.size.y, 0}}, Color::White());
    Slider& s = o.AddComponent<Slider>();
    s.target_graphic = &handle;
    s.fill_rect = fill.game_object().GetComponent<RectTransform>();
    s.handle_rect = handle.game_object().GetComponent<RectTransform>();
    // The rects and the range go in before the value, so the setter finds them in place.
    s.min_value = min_value;
    s.max_value = max_value;
    s.SetValueWithoutNotify(value);
    return s;
}

Toggle& CreateToggle(GameObject& parent, const std::string& name, const RectPlacement& place,
                     bool on) {
    Image& box = CreateImage(parent, name, place, Color::White());
    // The inset is a fifth of the box height on each side: a 40 by 40 box gives an inset of 8, a
    // size delta of -16 and a mark of 24 by 24.
    Image& mark = CreateImage(box.game_object(), "Checkmark",
                              RectPlacement::Fill(place.size.y * 0.2f), {0.1f, 0.1f, 0.1f, 1});
    mark.raycast_target = false;
    Toggle& t = box.game_object().AddComponent<Toggle>();
    t.target_graphic = &box;
    t.checkmark = &mark.game_object();
    t.SetIsOnWithoutNotify(on);
    return t;
}

Dropdown& CreateDropdown(GameObject& parent, const std::string& name, const RectPlacement& place,
                         std::vector<std::string> options, int value) {
    Image& box = CreateImage(parent, name, place, Color::White());
    Text& caption = CreateText(box.game_object(), "Caption", RectPlacement::Fill(8), "", 28,
                               Color::Black(), TextAnchor::kMiddleLeft);
    Dropdown& d = box.game_object().AddComponent<Dropdown>();
    d.target_graphic = &box;
    d.caption_text = &caption;
    // The list was taken by value and is moved in, and it must be there before the value that
    // selects from it is set.
    d.options = std::move(options);
    d.SetValueWithoutNotify(value);
    return d;
}

ColorPicker& CreateColorPicker(GameObject& parent, const std::string& name,
                               const RectPlacement& place) {
    return CreateUiObject(parent, name, place).AddComponent<ColorPicker>();
}

Joystick& CreateJoystick(GameObject& parent, const std::string& name, const RectPlacement& place) {
    Image& base = CreateImage(parent, name, place, {1, 1, 1, 0.3f});
    // The knob sits at the centre of the base at 0.4 of its size, so a 200 by 200 base gets an 80
    // by 80 knob.
    Image& knob =
        CreateImage(base.game_object(), "Handle",
                    RectPlacement::At({0.5f, 0.5f}, {}, place.size * 0.4f), {1, 1, 1, 0.8f});
    knob.raycast_target = false;
    Joystick& j = base.game_object().AddComponent<Joystick>();
    j.target_graphic = &base;
    j.handle = knob.game_object().GetComponent<RectTransform>();
    return j;
}

DragSurface& CreateDragSurface(GameObject& parent, const std::string& name,
                               const RectPlacement& place) {
    return CreateUiObject(parent, name, place).AddComponent<DragSurface>();
}

}  // namespace engine::ui
