#pragma once
// Building screens in code: each function makes a scene object with a RectTransform and the
// widget's components (and the child objects it needs), under `parent`. Fields can be changed
// freely afterwards; see engine/ui/README.md.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/text_layout.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace engine::ui {

class Button;
class Canvas;
class ColorPicker;
class DragSurface;
class Dropdown;
class Image;
class Joystick;
class RawImage;
class Slider;
class Text;
class Toggle;

/// Where a rectangle goes: anchors in the parent (0,0 top-left … 1,1 bottom-right), pivot,
/// pivot offset from the anchor and size (added to the anchors' span), in canvas units.
struct RectPlacement {
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;
    Vec2 size{100, 100};

    /// Anchored at one point of the parent, the same point of itself as pivot.
    static RectPlacement At(Vec2 anchor, Vec2 position, Vec2 size) {
        return {anchor, anchor, anchor, position, size};
    }
    /// Fills the parent, inset on every side.
    static RectPlacement Fill(float inset = 0) {
        return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset}};
    }
};

/// A screen canvas object authored at 1920×1080.
Canvas& CreateCanvas(World& world, const std::string& name = "Canvas", int sort_order = 0);
/// An empty UI object (a group to show and hide).
GameObject& CreateUiObject(GameObject& parent, const std::string& name,
                           const RectPlacement& place = {});
Image& CreateImage(GameObject& parent, const std::string& name, const RectPlacement& place,
                   Color color = Color::White());
RawImage& CreateRawImage(GameObject& parent, const std::string& name, const RectPlacement& place);
Text& CreateText(GameObject& parent, const std::string& name, const RectPlacement& place,
                 const std::string& text, float font_size = 32, Color color = Color::White(),
                 TextAnchor alignment = TextAnchor::kMiddleCenter);
/// A button with a background image and a centred label child named "Label".
Button& CreateButton(GameObject& parent, const std::string& name, const RectPlacement& place,
                     const std::string& label, Color color = Color::White());
/// Background, a fill child stretched to the value, and a handle.
Slider& CreateSlider(GameObject& parent, const std::string& name, const RectPlacement& place,
                     float min_value = 0, float max_value = 1, float value = 0);
/// A box with a checkmark child named "Checkmark".
Toggle& CreateToggle(GameObject& parent, const std::string& name, const RectPlacement& place,
                     bool on = false);
/// A box with a caption child named "Caption".
Dropdown& CreateDropdown(GameObject& parent, const std::string& name, const RectPlacement& place,
                         std::vector<std::string> options, int value = 0);
ColorPicker& CreateColorPicker(GameObject& parent, const std::string& name,
                               const RectPlacement& place);
/// A round-ish base with a handle child named "Handle".
Joystick& CreateJoystick(GameObject& parent, const std::string& name, const RectPlacement& place);
DragSurface& CreateDragSurface(GameObject& parent, const std::string& name,
                               const RectPlacement& place = RectPlacement::Fill());

}  // namespace engine::ui
