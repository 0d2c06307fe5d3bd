#pragma once
// An on/off switch: a tap or Enter flips it; its checkmark object is shown while on.

#include <string_view>

#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "engine/ui/callbacks.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Toggle : public Cloneable<Toggle, Selectable> {
public:
    /// Shown while on, hidden while off; may be empty.
    Ref<GameObject> checkmark;
    /// Runs once per change, with the new state.
    Callbacks<bool> on_value_changed;

    bool is_on() const { return is_on_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }

    void OnPointerClick(const PointerEventData&) override { SetIsOn(!is_on_); }
    void OnSubmit() override { SetIsOn(!is_on_); }
    void OnEnable() override { ShowCheckmark(); }
    std::string_view type_name() const override { return "Toggle"; }

private:
    void Set(bool on, bool notify);
    void ShowCheckmark();
    bool is_on_ = false;
};

}  // namespace engine::ui
