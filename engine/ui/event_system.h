#pragma once
// Routes pointers, keys and gamepad buttons to widgets. Each pointer (the mouse, each finger)
// is routed on its own: it goes to the top-most interactable widget under it when it goes
// down, and that widget keeps it until it is released, so two held buttons and a steer can
// work at once. Moving past the drag threshold turns a press into a drag of the nearest widget
// that takes drags, and a drag never clicks. Arrows / d-pad move the keyboard selection by
// screen position, Enter / A presses it, Escape / B is the back key.

#include <map>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/handle.h"
#include "engine/ui/callbacks.h"
#include "engine/ui/pointer_receiver.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace engine::ui {

class Dropdown;
class RectTransform;
class Selectable;

/// What the layout pass found this frame, in drawing order (later is on top).
struct UiHitMap {
    struct Hit {
        GameObject* object;
        const RectTransform* rect;
        /// Object of the canvas root; the search for a handler stops there.
        const GameObject* root;
    };
    struct Nav {
        Selectable* selectable;
        Vec2 center;  // window pixels
    };
    std::vector<Hit> hits;
    std::vector<Nav> nav;
    /// An open dropdown list takes every pointer; may be empty.
    Ref<Dropdown> popup;
    /// Window pixels.
    Vec2 screen{1920, 1080};
};

class EventSystem {
public:
    /// Movement that turns a press into a drag, in pixels of a 1080-pixel-high window (scaled).
    float drag_threshold = 10;
    /// The back key (Escape, gamepad B) when no open list takes it.
    Callbacks<> on_back;

    /// Handles this frame's pointer events and navigation keys.
    /// Drops the keyboard selection once its widget is hidden or greyed out.
    void DropHiddenSelection();
    void Process(const Input& input, const UiHitMap& map);

    /// Top-most widget that would take a pointer going down at `screen`, or null.
    Component* FindTarget(Vec2 screen, const UiHitMap& map) const;
    /// A widget holds this pointer (the game should not also treat it as a world touch).
    bool IsPointerCaptured(int pointer_id) const { return pointers_.count(pointer_id) > 0; }
    /// Keyboard / gamepad selection; may be null.
    Selectable* selected() const;
    void SetSelected(Selectable* s);
    /// Drag threshold in window pixels for a window `screen_height` pixels high.
    float ThresholdPixels(float screen_height) const;
    /// Forgets every pointer, telling held widgets they were released (focus lost, scene change).
    void ReleaseAll();

private:
    struct PointerState {
        Ref<Component> press;
        Ref<Component> drag;
        Vec2 press_position;
        Vec2 last_position;
        bool dragging = false;
        bool eligible_for_click = true;
    };
    std::pair<Component*, const GameObject*> FindHit(Vec2 screen, const UiHitMap& map) const;
    void Down(const PointerEvent& e, const UiHitMap& map);
    void Move(const PointerEvent& e, const UiHitMap& map);
    void Up(const PointerEvent& e, const UiHitMap& map);
    void Navigate(const Input& input, const UiHitMap& map);

    std::map<int, PointerState> pointers_;
    Ref<Component> selected_;
};

}  // namespace engine::ui
