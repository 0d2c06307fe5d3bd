#pragma once
// What a widget that takes pointers implements. The event system calls these for each pointer
// on its own: the widget a pointer went down on gets its moves and its release.

#include "engine/core/math.h"

namespace engine::ui {

/// One pointer's event. Positions are window pixels, origin top-left.
struct PointerEventData {
    /// 0 is the mouse, each finger its own id.
    int pointer_id = 0;
    Vec2 position;
    /// Movement since this pointer's previous event.
    Vec2 delta;
    /// Where the pointer went down.
    Vec2 press_position;
};

class PointerReceiver {
public:
    virtual ~PointerReceiver() = default;
    /// Takes pointers now (shown, enabled, interactable). Widgets that do not pass pointers on.
    virtual bool AcceptsPointer() const = 0;
    /// Takes begin-drag / drag / end-drag.
    virtual bool HandlesDrag() const { return false; }
    /// Dragging starts only past the drag threshold; controls that follow the finger say false.
    virtual bool UsesDragThreshold() const { return true; }

    virtual void OnPointerDown(const PointerEventData&) {}
    /// Always follows a down, wherever the pointer is released.
    virtual void OnPointerUp(const PointerEventData&) {}
    /// Released over the same widget without having become a drag.
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace engine::ui
