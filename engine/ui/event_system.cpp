/*
 * Sends each pointer event to a widget and turns key and gamepad presses into selection moves,
 * submits and back. Down finds the target through FindHit and stores it in pointers_ under the
 * pointer's id; Move and Up then work from that entry, and do nothing for an id without one.
 * Process handles the pointer events in order and navigation last, so keys act on the selection a
 * press has just made. Presses and arrow keys share selected_, which is dropped when its widget
 * can no longer be used.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine::ui {
namespace {

PointerReceiver* AsReceiver(Component* c) {
    return c ? dynamic_cast<PointerReceiver*>(c) : nullptr;
}

// The first receiver in component order decides, even if a later one on the same object would
// accept the pointer.
Component* FirstReceiver(const GameObject& o) {
    // Disabled handlers still count: they let the pointer fall through instead of blocking it.
    for (auto& c : o.components())
        if (dynamic_cast<PointerReceiver*>(c.get()))
            return c.get();
    return nullptr;
}

// The nearest widget at or above `from` (up to the canvas root) that takes drags.
Component* FindDragHandler(Component* press, const GameObject* root) {
    // Starts at the pressed widget itself and, unlike FirstReceiver, passes over handlers that
    // refuse the pointer. With a null root, as for an open dropdown, it climbs to the top of the
    // hierarchy.
    for (const GameObject* o = &press->game_object(); o; o = o->transform().parent()) {
        for (auto& c : o->components()) {
            auto* r = dynamic_cast<PointerReceiver*>(c.get());
            if (r && r->HandlesDrag() && r->AcceptsPointer())
                return c.get();
        }
        if (o == root)
            break;
    }
    return nullptr;
}

PointerEventData Data(const PointerEvent& e, Vec2 press, Vec2 last) {
    return {e.id, e.position, e.position - last, press};
}

}  // namespace

// At the default of 10, a window 2160 high gives 20 pixels and one 100 high gives the floor of 2.
// A height of 0 leaves the threshold unscaled.
float EventSystem::ThresholdPixels(float screen_height) const {
    return std::max(2.0f, drag_threshold * (screen_height > 0 ? screen_height / 1080.0f : 1.0f));
}

Component* EventSystem::FindTarget(Vec2 p, const UiHitMap& map) const {
    return FindHit(p, map).first;
}

std::pair<Component*, const GameObject*> EventSystem::FindHit(Vec2 p, const UiHitMap& map) const {
    // The position is not looked at: a press outside an open list has to reach the dropdown so
    // that it can close.
    if (Dropdown* d = map.popup.get(); d && d->is_open() && d->AcceptsPointer())
        return {d, nullptr};
    // Walked from the back, because later hits are drawn on top.
    for (auto it = map.hits.rbegin(); it != map.hits.rend(); ++it) {
        if (!it->object->active_in_hierarchy() || !it->rect->ContainsScreenPoint(p))
            continue;
        // The nearest handler at or above the hit object decides: it takes the pointer, or,
        // when it is not interactable, lets it fall through to what lies beneath.
        Component* handler = nullptr;
        for (const GameObject* o = it->object; o; o = o->transform().parent()) {
            if ((handler = FirstReceiver(*o)))
                break;
            if (o == it->root)
                break;
        }
        if (handler) {
            if (AsReceiver(handler)->AcceptsPointer())
                return {handler, it->root};
            continue;
        }
        return {};  // a plain graphic catching pointers blocks what is under it
    }
    return {};
}

void EventSystem::Down(const PointerEvent& e, const UiHitMap& map) {
    // The old holder gets its release before its entry is overwritten, else it would never hear of
    // it.
    if (pointers_.count(e.id))
        Up({e.id, PointerPhase::kUp, e.position}, map);  // a lost release
    auto [target, root] = FindHit(e.position, map);
    if (!target)
        return;
    PointerState s;
    s.press = target;
    s.drag = FindDragHandler(target, root);
    s.press_position = s.last_position = e.position;
    // Stored before OnPointerDown runs, so IsPointerCaptured is already true inside the handler.
    pointers_[e.id] = s;
    if (auto* sel = dynamic_cast<Selectable*>(target); sel && sel->navigable)
        selected_ = sel;
    AsReceiver(target)->OnPointerDown(Data(e, e.position, e.position));
}

void EventSystem::Move(const PointerEvent& e, const UiHitMap& map) {
    auto it = pointers_.find(e.id);
    if (it == pointers_.end())
        return;
    PointerState& s = it->second;
    PointerEventData data = Data(e, s.press_position, s.last_position);
    PointerReceiver* drag = AsReceiver(s.drag.get());
    if (drag && !s.dragging) {
        // Measured straight from the press, not along the path: from (100, 100) to (106, 108) is
        // 10 pixels, enough at a height of 1080. A press with no drag handler can wander and still
        // click.
        float moved = (e.position - s.press_position).Length();
        if (!drag->UsesDragThreshold() || moved >= ThresholdPixels(map.screen.y)) {
            s.dragging = true;
            s.eligible_for_click = false;
            drag->OnBeginDrag(data);
        }
    }
    // Begin-drag handlers may have hidden or destroyed things; look the handler up again.
    if (s.dragging) {
        if (auto* d = AsReceiver(s.drag.get()))
            d->OnDrag(data);
    }
    // Stored after the handlers, so the next delta starts here: x going 100, 104, 110 gives 4 and
    // then 6.
    if (auto found = pointers_.find(e.id); found != pointers_.end())
        found->second.last_position = e.position;
}

void EventSystem::Up(const PointerEvent& e, const UiHitMap& map) {
    auto it = pointers_.find(e.id);
    if (it == pointers_.end())
        return;
    // Copied and erased first, so handlers already see the pointer as released.
    PointerState s = it->second;
    pointers_.erase(it);
    PointerEventData data = Data(e, s.press_position, s.last_position);
    Component* press = s.press.get();
    if (auto* r = AsReceiver(press)) {
        r->OnPointerUp(data);
        // A click needs a press that never became a drag, a widget that still accepts pointers
        // after OnPointerUp, and a release with that widget on top.
        if (s.eligible_for_click && press->is_active_and_enabled() && r->AcceptsPointer() &&
            FindTarget(e.position, map) == press)
            r->OnPointerClick(data);
    }
    if (s.dragging)
        if (auto* d = AsReceiver(s.drag.get()))
            d->OnEndDrag(data);
}

void EventSystem::ReleaseAll() {
    UiHitMap none;
    while (!pointers_.empty()) {
        auto it = pointers_.begin();
        PointerState& s = it->second;
        // A forced release must not click. Up removes the entry, which is what ends the loop.
        s.eligible_for_click = false;
        Up({it->first, PointerPhase::kUp, s.last_position}, none);
    }
}

Selectable* EventSystem::selected() const {
    return dynamic_cast<Selectable*>(selected_.get());
}

void EventSystem::SetSelected(Selectable* s) {
    selected_ = s;
}

void EventSystem::DropHiddenSelection() {
    Selectable* sel = selected();
    if (sel && (!sel->IsInteractable() || !sel->is_active_and_enabled()))
        selected_.reset();
}

void EventSystem::Process(const Input& input, const UiHitMap& map) {
    for (const PointerEvent& e : input.pointer_events()) {
        switch (e.phase) {
            case PointerPhase::kDown:
                Down(e, map);
                break;
            case PointerPhase::kMove:
                Move(e, map);
                break;
            case PointerPhase::kUp:
                Up(e, map);
                break;
        }
    }
    Navigate(input, map);
}

void EventSystem::Navigate(const Input& in, const UiHitMap& map) {
    Vec2 dir;
    if (in.GetKeyDown(Key::kUp) || in.GetGamepadButtonDown(GamepadButton::kDpadUp))
        dir = {0, -1};
    else if (in.GetKeyDown(Key::kDown) || in.GetGamepadButtonDown(GamepadButton::kDpadDown))
        dir = {0, 1};
    else if (in.GetKeyDown(Key::kLeft) || in.GetGamepadButtonDown(GamepadButton::kDpadLeft))
        dir = {-1, 0};
    else if (in.GetKeyDown(Key::kRight) || in.GetGamepadButtonDown(GamepadButton::kDpadRight))
        dir = {1, 0};
    bool submit = in.GetKeyDown(Key::kReturn) || in.GetGamepadButtonDown(GamepadButton::kA);
    bool cancel = in.GetKeyDown(Key::kEscape) || in.GetGamepadButtonDown(GamepadButton::kB);

    // An open list takes the keys: left and right do nothing, and Escape closes it without
    // reaching on_back.
    if (Dropdown* d = map.popup.get(); d && d->is_open()) {
        if (dir.y != 0)
            d->MoveHighlight(dir.y > 0 ? 1 : -1);
        if (submit)
            d->OnSubmit();
        if (cancel)
            d->Hide();
        return;
    }
    if (cancel)
        on_back.Invoke();

    // The selection is dropped once its widget is hidden or greyed out.
    Selectable* sel = selected();
    auto on_screen = [&](const Selectable* s) {
        return std::any_of(map.nav.begin(), map.nav.end(),
                           [s](const UiHitMap::Nav& n) { return n.selectable == s; });
    };
    if (sel && (!sel->IsInteractable() || !on_screen(sel))) {
        selected_.reset();
        sel = nullptr;
    }
    if (dir.x != 0 || dir.y != 0) {
        if (!sel) {
            // First key press: the top-left widget of the screen.
            const UiHitMap::Nav* best = nullptr;
            // Centres within 1 pixel in height count as one row, where the leftmost wins: (80,
            // 100.5) beats (300, 100).
            for (const auto& n : map.nav)
                if (!best || n.center.y < best->center.y - 1 ||
                    (std::fabs(n.center.y - best->center.y) <= 1 && n.center.x < best->center.x))
                    best = &n;
            if (best)
                selected_ = best->selectable;
        } else if (!sel->OnMove(dir)) {
            Vec2 from{};
            for (const auto& n : map.nav)
                if (n.selectable == sel)
                    from = n.center;
            const UiHitMap::Nav* best = nullptr;
            float best_score = 0;
            for (const auto& n : map.nav) {
                if (n.selectable == sel)
                    continue;
                Vec2 v = n.center - from;
                // Going right, a widget 100 pixels straight ahead scores 100/10000 = 0.01 and
                // beats one at (60, 60), which is nearer but scores 60/7200 = 0.0083.
                float along = v.x * dir.x + v.y * dir.y;
                float len2 = v.x * v.x + v.y * v.y;
                // Drops whatever is behind or exactly sideways, and a centre equal to from, which
                // would divide by zero.
                if (along <= 0 || len2 <= 0)
                    continue;
                // Prefer what lies straight ahead and near: cosine over distance.
                float score = along / len2;
                if (score > best_score)
                    best_score = score, best = &n;
            }
            if (best)
                selected_ = best->selectable;
        }
    }
    // The selection is read again, since an arrow in the same frame may have moved it.
    if (submit)
        if (Selectable* s = selected(); s && s->IsInteractable())
            s->OnSubmit();
}

}  // namespace engine::ui
