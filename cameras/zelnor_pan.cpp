#include "cameras/zelnor_pan.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/drag_surface.h"

namespace cameras {

void Zelnor_Pan::Awake() {
    if (auto* surface = game_object().GetComponent<engine::ui::DragSurface>())
        Bind(*surface);
}

void Zelnor_Pan::Bind(engine::ui::DragSurface& surface) {
    if (bound_ == &surface)
        return;
    bound_ = &surface;
    // Bound through a Ref: a copied surface keeps handlers that must not reach a destroyed pan.
    engine::Ref<Zelnor_Pan> self(this);
    surface.on_begin_drag.Add([self](const engine::ui::PointerEventData& e) {
        if (self)
            self->BeginDrag(e.position);
    });
    surface.on_drag.Add([self](const engine::ui::PointerEventData& e) {
        if (self)
            self->Drag(e.position);
    });
    surface.on_end_drag.Add([self](const engine::ui::PointerEventData&) {
        if (self)
            self->EndDrag();
    });
}

void Zelnor_Pan::BeginDrag(engine::Vec2 position) {
    initialPos = position;
    touching = true;
}

void Zelnor_Pan::Drag(engine::Vec2 position) {
    finalPos = position;
    xVal = xInput = position.x - initialPos.x;
    // Window pixels run down; the cameras take up as positive, like a drag on a phone's screen.
    yVal = yInput = initialPos.y - position.y;
    initialPos = position;
}

void Zelnor_Pan::EndDrag() {
    initialPos = finalPos = {};
    xInput = yInput = 0;
    touching = false;
    ResetVals();
}

void Zelnor_Pan::ResetVals() {
    resettingVals = true;
}

void Zelnor_Pan::Update() {
    if (!resettingVals)
        return;
    // Real time: the orbit settles even while the race is frozen.
    const float t = world().time().unscaled_delta() * gravity;
    if (xVal != 0 || yVal != 0) {
        xVal = engine::Lerp(xVal, 0, t);
        yVal = engine::Lerp(yVal, 0, t);
        // A lerp only approaches 0; below a hundredth of a pixel the value is gone.
        if (std::fabs(xVal) < 0.01f)
            xVal = 0;
        if (std::fabs(yVal) < 0.01f)
            yVal = 0;
    }
    if (xVal == 0 && yVal == 0)
        resettingVals = false;
}

}  // namespace cameras
