/*
 * Converts one finger's position into the stick's value and moves the handle to match. A press
 * claims the stick and a drag by the same finger updates it through Follow, while release or
 * disabling frees it and resets the value through Set.
 */
#include "engine/ui/joystick.h"

#include <algorithm>

#include "engine/scene/game_object.h"

namespace engine::ui {

float Joystick::Range() const {
    if (range > 0)
        return range;
    const auto* rt = game_object().GetComponent<RectTransform>();
    // At least 1, because Follow divides by the result.
    return rt ? std::max(1.0f, std::min(rt->rect().w, rt->rect().h) * 0.5f) : 50.0f;
}

void Joystick::Set(Vec2 v) {
    // The handle moves even when the value is unchanged; y flips because layout is y-down.
    if (handle)
        handle->anchored_position = Vec2{v.x, -v.y} * Range();
    if (v == value_)
        return;
    value_ = v;
    on_value_changed.Invoke(value_);
}

void Joystick::Follow(Vec2 screen) {
    const auto* rt = game_object().GetComponent<RectTransform>();
    if (!rt)
        return;
    Vec2 local = rt->ScreenToLocal(screen) - rt->rect().center();
    Vec2 v{local.x / Range(), -local.y / Range()};
    float len = v.Length();
    if (len > 1)
        v = v / len;
    if (len < dead_zone)
        v = {};
    Set(v);
}

void Joystick::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (pointer_ >= 0)
        return;  // one finger steers; others are ignored
    pointer_ = e.pointer_id;
    Follow(e.position);
}

void Joystick::OnDrag(const PointerEventData& e) {
    if (e.pointer_id == pointer_)
        Follow(e.position);
}

void Joystick::OnPointerUp(const PointerEventData& e) {
    // Runs for ignored fingers too, since their presses were also counted.
    Selectable::OnPointerUp(e);
    if (e.pointer_id != pointer_)
        return;
    pointer_ = -1;
    Set({});
}

void Joystick::OnDisable() {
    Selectable::OnDisable();
    pointer_ = -1;
    Set({});
}

}  // namespace engine::ui
