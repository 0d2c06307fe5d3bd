#pragma once
// Base of the interactive widgets (button, slider, toggle, dropdown, colour picker, joystick):
// the interactable flag, the colour tint of its graphic per state, keyboard/gamepad selection.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_receiver.h"

namespace engine::ui {

class DrawContext;

/// Tint colours multiplied into the target graphic per state.
struct ColorBlock {
    Color normal = Color::White();
    /// Selected by keyboard or gamepad.
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component, public PointerReceiver {
public:
    Selectable() = default;
    /// Copies carry the settings, not the pressed state.
    Selectable(const Selectable& other)
        : Component(other),
          PointerReceiver(other),
          interactable(other.interactable),
          target_graphic(other.target_graphic),
          colors(other.colors),
          navigable(other.navigable) {}

    /// A non-interactable widget takes no pointer or key and draws in the disabled tint.
    bool interactable = true;
    /// Graphic that shows the state; empty uses a graphic on the same object.
    Ref<Graphic> target_graphic;
    ColorBlock colors;
    /// Reached by arrow keys and the d-pad.
    bool navigable = true;

    bool IsInteractable() const { return interactable && is_active_and_enabled(); }
    /// Held down by at least one pointer.
    bool pressed() const { return pressed_pointers_ > 0; }
    /// The graphic tinted by state, or null.
    Graphic* graphic() const;

    bool AcceptsPointer() const override { return IsInteractable(); }
    void OnPointerDown(const PointerEventData&) override { ++pressed_pointers_; }
    void OnPointerUp(const PointerEventData&) override {
        if (pressed_pointers_ > 0)
            --pressed_pointers_;
    }
    void OnDisable() override { pressed_pointers_ = 0; }

    /// Enter or gamepad A while selected.
    virtual void OnSubmit() {}
    /// An arrow while selected, `direction` a screen unit vector (y down); true when used here
    /// (a slider takes its own axis), false to move the selection.
    virtual bool OnMove(Vec2 /*direction*/) { return false; }
    /// Extra drawing after the object's graphics (pickers, open lists).
    virtual void Populate(DrawContext&, const Rect&, const Affine2D&) {}

    /// Writes the state tint into the target graphic.
    void ApplyTint(bool selected);

private:
    int pressed_pointers_ = 0;
};

}  // namespace engine::ui
