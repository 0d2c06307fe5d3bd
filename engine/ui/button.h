#pragma once
// A push button: click handlers for taps, and down/up handlers for controls held while pressed
// (throttle, brake). Each pointer is its own press, so two fingers on two buttons both hold.

#include <string>
#include <string_view>

#include "engine/ui/callbacks.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Button : public Cloneable<Button, Selectable> {
public:
    /// A tap released over the button, or Enter / gamepad A while it is selected.
    Callbacks<> on_click;
    /// A pointer went down on the button (each finger separately).
    Callbacks<> on_pointer_down;
    /// A pointer that went down on the button was released, wherever it is.
    Callbacks<> on_pointer_up;

    /// Binds a click to operation `name` of `target`; nothing happens once the target is gone.
    void AddOperation(Component& target, std::string name);
    /// Clicks from code, as a tap would (nothing when not interactable).
    void Press();

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnSubmit() override { Press(); }
    std::string_view type_name() const override { return "Button"; }
};

}  // namespace engine::ui
