/*
 * Stores the state and updates the checkmark before callbacks run; setting the same state again
 * notifies nobody.
 */
#include "engine/ui/toggle.h"

namespace engine::ui {

void Toggle::Set(bool on, bool notify) {
    bool changed = on != is_on_;
    is_on_ = on;
    ShowCheckmark();
    if (changed && notify) on_value_changed.Invoke(is_on_);
}

void Toggle::ShowCheckmark() {
    if (GameObject* c = checkmark.get(); c && c->active_self() != is_on_) c->SetActive(is_on_);
}

}  // namespace engine::ui
