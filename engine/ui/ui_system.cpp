/*
 * Walks the object trees of canvases to produce two things: the hit map that input is routed
 * against, and the draw lists. BeginFrame runs LayoutAll without drawing and hands the map to the
 * event system; LateFrame runs it again with drawing. Walk visits parents before children and
 * canvases come in sort order, so draw commands and hits are both stored back to front. Component
 * lookups are cached per object in roles_ and redone when the object's component version changes.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_context.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text_label_3d.h"

namespace engine::ui {

UiSystem::UiSystem(World& world, std::shared_ptr<Font> font)
    : world_(world), font_(std::move(font)) {}

std::unique_ptr<UiSystem> UiSystem::Create(World& world, std::string* error) {
    auto font = Font::LoadDefault(error);
    // font_ is dereferenced without a check elsewhere, so no system is made here without a font.
    if (!font)
        return nullptr;
    return std::make_unique<UiSystem>(world, std::move(font));
}

std::vector<Canvas*> UiSystem::RootCanvases() const {
    std::vector<Canvas*> roots;
    for (Component* live : world_.LiveOfType<Canvas>()) {
        auto* c = static_cast<Canvas*>(live);
        // A canvas inside another is part of that one's tree.
        GameObject* p = c->game_object().transform().parent();
        if (p && p->GetComponentInParent<Canvas>())
            continue;
        roots.push_back(c);
    }
    // Stable, so canvases with equal sort_order keep the order in which the world lists them.
    std::stable_sort(roots.begin(), roots.end(),
                     [](Canvas* a, Canvas* b) { return a->sort_order < b->sort_order; });
    return roots;
}

const UiSystem::Roles& UiSystem::RolesOf(GameObject& o) {
    // Keyed by the object's identity, so a new object at a freed address never reads old roles.
    uint64_t key = (static_cast<uint64_t>(o.id().index) << 32) | o.id().generation;
    Roles& roles = roles_[key];
    if (roles.version == o.component_version() + 1u)
        return roles;
    roles.version = o.component_version() + 1u;  // +1: a fresh entry never matches
    roles.rect = o.GetComponent<RectTransform>();
    roles.selectables = o.GetComponents<Selectable>();
    roles.graphics = o.GetComponents<Graphic>();
    roles.receives_pointers = false;
    for (auto& c : o.components())
        if (dynamic_cast<PointerReceiver*>(c.get()))
            roles.receives_pointers = true;
    return roles;
}

void UiSystem::Walk(GameObject& o, const Rect& rect, const Affine2D& matrix, const GameObject* root,
                    DrawContext* ctx, bool collect) {
    const Roles& roles = RolesOf(o);
    RectTransform* rt = roles.rect;
    // An object without a RectTransform uses the rectangle and matrix of its nearest ancestor that
    // has one, or the canvas's, and passes them on to its children.
    const Rect& r = rt ? rt->rect() : rect;
    const Affine2D& m = rt ? rt->matrix() : matrix;
    const auto& selectables = roles.selectables;
    if (ctx) {
        // Tints go first, so a colour they set on this object's graphics lands in this frame's
        // list. Disabled selectables are tinted too, but not populated.
        for (Selectable* s : selectables) s->ApplyTint(s == ctx->selected);
        for (Graphic* g : roles.graphics)
            if (g->enabled())
                g->Populate(*ctx, r, m);
        for (Selectable* s : selectables)
            if (s->enabled())
                s->Populate(*ctx, r, m);
    }
    // World canvases pass collect as false, so their objects never enter the hit map; nor does an
    // object without a RectTransform, which has no rectangle of its own to test.
    if (collect && rt) {
        bool catches = roles.receives_pointers;
        for (Graphic* g : roles.graphics)
            if (g->enabled() && g->raycast_target)
                catches = true;
        if (catches)
            map_.hits.push_back({&o, rt, root});
        for (Selectable* s : selectables) {
            // The navigation position is the centre of the rectangle in window pixels.
            if (s->navigable && s->IsInteractable())
                map_.nav.push_back({s, m.Apply(r.center())});
            // With several lists open, the last one visited wins.
            if (auto* d = dynamic_cast<Dropdown*>(s); d && d->is_open() && d->enabled())
                map_.popup = d;
        }
    }
    // An inactive child drops out with its whole subtree, for drawing and input alike.
    for (GameObject* child : o.transform().children())
        if (child->active_self())
            Walk(*child, r, m, root, ctx, collect);
}

void UiSystem::LayoutAll(bool build) {
    // Roles of destroyed objects are dropped now and then rather than tracked one by one.
    if (roles_.size() > 4096)
        roles_.clear();
    Vec2 screen = world_.input().screen_size();
    map_ = {};
    map_.screen = screen;
    // Without build, the lists keep the last built frame, so they can still be read after an input
    // pass.
    if (build) {
        screen_.Clear();
        world_draws_.clear();
    }
    std::vector<Dropdown*> open_lists;
    for (Canvas* canvas : RootCanvases()) {
        // Must come before the size, scale and rectangles are read for this screen size.
        canvas->Layout(screen);
        GameObject& root = canvas->game_object();
        Rect root_rect{0, 0, canvas->size().x, canvas->size().y};
        bool screen_space = canvas->render_mode == RenderMode::kScreenSpace;
        // A screen canvas is walked in window pixels: at scale factor 2 the canvas point (10, 5)
        // maps to (20, 10). A world canvas stays in its own units, and its model matrix places it
        // in the scene.
        Affine2D root_matrix =
            screen_space ? Affine2D::Scale({canvas->scale_factor(), canvas->scale_factor()})
                         : Affine2D{};
        if (!build) {
            if (screen_space)
                Walk(root, root_rect, root_matrix, &root, nullptr, true);
            continue;
        }
        if (screen_space) {
            DrawContext ctx(screen_, font_.get());
            ctx.text_pixels_per_unit = canvas->scale_factor();
            ctx.selected = events_.selected();
            Walk(root, root_rect, root_matrix, &root, &ctx, true);
        } else {
            WorldUiDraw draw;
            draw.model = canvas->model_matrix();
            draw.layer = root.layer;
            DrawContext ctx(draw.list, font_.get());
            ctx.text_pixels_per_unit = canvas->text_pixels_per_unit;
            Walk(root, root_rect, root_matrix, &root, &ctx, false);
            if (!draw.list.commands.empty())
                world_draws_.push_back(std::move(draw));
        }
    }
    if (!build)
        return;
    // An open list is drawn over every canvas.
    if (Dropdown* d = map_.popup.get()) {
        DrawContext ctx(screen_, font_.get());
        const auto* rt = d->game_object().GetComponent<RectTransform>();
        ctx.text_pixels_per_unit = rt && rt->canvas() ? rt->canvas()->scale_factor() : 1;
        d->PopulateList(ctx);
    }
    for (Component* live : world_.LiveOfType<TextLabel3D>()) {
        auto* label = static_cast<TextLabel3D*>(live);
        WorldUiDraw draw;
        // Build leaves the list empty for an empty text or a character size of 0 or less, and such
        // labels are dropped.
        label->Build(*font_, draw);
        if (!draw.list.commands.empty())
            world_draws_.push_back(std::move(draw));
    }
}

// Whether this frame brings anything the event system acts on.
static bool HasUiInput(const Input& in) {
    if (!in.pointer_events().empty())
        return true;
    for (Key k : {Key::kUp, Key::kDown, Key::kLeft, Key::kRight, Key::kReturn, Key::kEscape})
        if (in.GetKeyDown(k))
            return true;
    for (GamepadButton b :
         {GamepadButton::kDpadUp, GamepadButton::kDpadDown, GamepadButton::kDpadLeft,
          GamepadButton::kDpadRight, GamepadButton::kA, GamepadButton::kB})
        if (in.GetGamepadButtonDown(b))
            return true;
    return false;
}

void UiSystem::BeginFrame() {
    // Most frames bring no touch or menu key: the layout then waits for LateFrame.
    if (!HasUiInput(world_.input())) {
        events_.DropHiddenSelection();
        return;
    }
    LayoutAll(false);
    events_.Process(world_.input(), map_);
}

void UiSystem::LateFrame() {
    // Nothing draws a headless UI, and input frames lay it out for themselves.
    if (!build_draw_lists)
        return;
    LayoutAll(true);
    if (on_frame_built)
        on_frame_built(UiFrame{screen_, world_draws_, map_.screen});
}

void UiSystem::Refresh() {
    // Builds even when build_draw_lists is false, and does not call on_frame_built.
    LayoutAll(true);
}

}  // namespace engine::ui
