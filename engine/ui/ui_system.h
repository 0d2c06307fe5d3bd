#pragma once
// The UI service: each frame it lays out every canvas for the window size, routes input to the
// widgets (before any component's Update), and after LateUpdate builds the draw lists: one for
// every screen canvas together (window pixels, canvases in sort order), and one per world
// canvas or 3D label with its model matrix. The renderer's submission is bound to
// on_frame_built once at start-up; the lists can also be read directly (tests, tools).

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_list_2d.h"
#include "engine/scene/subsystem.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_geometry.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace engine::ui {

class Canvas;
class DrawContext;
class Graphic;
class RectTransform;
class Selectable;
class Font;

/// A world-space canvas or 3D label: positions (x, y) map to world points model × (x, y, 0, 1).
struct WorldUiDraw {
    Mat4 model;
    DrawList2D list;
    /// Layer of the object, for camera culling masks.
    int layer = 0;
};

/// One frame's lists, valid during the on_frame_built call.
struct UiFrame {
    const DrawList2D& screen;
    const std::vector<WorldUiDraw>& world;
    Vec2 screen_size;
};

class UiSystem : public Subsystem {
public:
    UiSystem(World& world, std::shared_ptr<Font> font);
    /// With the system's DejaVu Sans; null (reason in `error`) when the font is missing.
    static std::unique_ptr<UiSystem> Create(World& world, std::string* error = nullptr);

    /// Lays out and routes this frame's input.
    void BeginFrame() override;
    /// Lays out again (Update may have moved widgets) and builds the draw lists.
    void LateFrame() override;
    /// Lays out and builds now, outside the frame loop.
    void Refresh();

    Font& font() { return *font_; }
    EventSystem& events() { return events_; }
    const DrawList2D& screen_draw_list() const { return screen_; }
    const std::vector<WorldUiDraw>& world_draws() const { return world_draws_; }
    const UiHitMap& hit_map() const { return map_; }

    /// False when nothing will draw the UI (headless runs): only frames with input lay it out.
    bool build_draw_lists = true;
    /// Receives every frame's lists once built (the renderer's submission); may be empty.
    std::function<void(const UiFrame&)> on_frame_built;

private:
    /// What an object's components are to the UI, found once per change of its components.
    struct Roles {
        uint32_t version = 0;
        RectTransform* rect = nullptr;
        std::vector<Selectable*> selectables;
        std::vector<Graphic*> graphics;
        bool receives_pointers = false;
    };
    const Roles& RolesOf(GameObject& object);
    std::vector<Canvas*> RootCanvases() const;
    void LayoutAll(bool build);
    void Walk(GameObject& object, const Rect& rect, const Affine2D& matrix, const GameObject* root,
              DrawContext* ctx, bool collect);

    World& world_;
    std::shared_ptr<Font> font_;
    EventSystem events_;
    UiHitMap map_;
    DrawList2D screen_;
    std::vector<WorldUiDraw> world_draws_;
    std::unordered_map<uint64_t, Roles> roles_;
};

}  // namespace engine::ui
