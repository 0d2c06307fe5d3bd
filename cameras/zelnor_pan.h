#pragma once
// The full-screen drag surface that orbits the chase cameras: it turns the UI's drag events into
// per-event pointer deltas and lets them die away after the finger lifts. Sits on an object with
// an engine::ui::DragSurface (the riding controls build one); the cameras read its fields.

#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine::ui {
class DragSurface;
struct PointerEventData;
}  // namespace engine::ui

namespace cameras {

class Zelnor_Pan final : public engine::Cloneable<Zelnor_Pan> {
public:
    /// Pointer movement of the last drag event, pixels (x right, y up); decays to 0 after release.
    float xVal = 0;
    float yVal = 0;
    /// The same movement, zeroed at once on release.
    float xInput = 0;
    float yInput = 0;
    /// Pointer position at the previous drag event, and at the last one; zero when no drag.
    engine::Vec2 initialPos;
    engine::Vec2 finalPos;
    /// A finger is on the surface (true until the first release).
    bool touching = true;
    /// xVal / yVal are dying away.
    bool resettingVals = false;
    /// Decay rate of xVal / yVal per real second.
    float gravity = 1;

    /// A drag began at `position` (window pixels).
    void BeginDrag(engine::Vec2 position);
    /// The pointer moved to `position` during a drag.
    void Drag(engine::Vec2 position);
    /// The drag ended.
    void EndDrag();
    /// Starts the decay of xVal / yVal.
    void ResetVals();

    void Awake() override;
    void Update() override;
    std::string_view type_name() const override { return "Zelnor_Pan"; }

private:
    void Bind(engine::ui::DragSurface& surface);
    engine::Ref<engine::ui::DragSurface> bound_;
};

}  // namespace cameras
