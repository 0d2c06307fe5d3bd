/*
 * Turns pointer events and code presses into runs of the button's handler lists; the base class
 * handles a press or release before the button's own handlers run.
 */
#include "engine/ui/button.h"

#include "engine/scene/handle.h"

namespace engine::ui {

void Button::AddOperation(Component& target, std::string name) {
    // The handler looks the target up on each click.
    Ref<Component> ref(target);
    on_click.Add([ref, name = std::move(name)] {
        if (Component* c = ref.get())
            c->CallOperation(name);
    });
}

void Button::Press() {
    if (IsInteractable())
        on_click.Invoke();
}

void Button::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    on_pointer_down.Invoke();
}

void Button::OnPointerUp(const PointerEventData& e) {
    Selectable::OnPointerUp(e);
    on_pointer_up.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
    on_click.Invoke();
}

}  // namespace engine::ui
