#pragma once
// An invisible area that reports drags (camera orbiting, swipe-to-buy): begin-drag once the
// finger has moved past the drag threshold, drag on every move after, end-drag on release.
// Positions are window pixels. A tap that never becomes a drag reports only down and up.

#include <string_view>

#include "engine/scene/component.h"
#include "engine/ui/callbacks.h"
#include "engine/ui/pointer_receiver.h"

namespace engine::ui {

class DragSurface : public Cloneable<DragSurface>, public PointerReceiver {
public:
    Callbacks<const PointerEventData&> on_begin_drag;
    Callbacks<const PointerEventData&> on_drag;
    Callbacks<const PointerEventData&> on_end_drag;
    Callbacks<const PointerEventData&> on_pointer_down;
    Callbacks<const PointerEventData&> on_pointer_up;

    /// A drag is under way.
    bool dragging() const { return drags_ > 0; }

    bool AcceptsPointer() const override { return is_active_and_enabled(); }
    bool HandlesDrag() const override { return true; }
    void OnPointerDown(const PointerEventData& e) override { on_pointer_down.Invoke(e); }
    void OnPointerUp(const PointerEventData& e) override { on_pointer_up.Invoke(e); }
    void OnBeginDrag(const PointerEventData& e) override {
        ++drags_;
        on_begin_drag.Invoke(e);
    }
    void OnDrag(const PointerEventData& e) override { on_drag.Invoke(e); }
    void OnEndDrag(const PointerEventData& e) override {
        if (drags_ > 0)
            --drags_;
        on_end_drag.Invoke(e);
    }
    void OnDisable() override { drags_ = 0; }
    std::string_view type_name() const override { return "DragSurface"; }

private:
    int drags_ = 0;
};

}  // namespace engine::ui
