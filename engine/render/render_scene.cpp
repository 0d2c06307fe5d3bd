/*
 * Finds or creates a world's draw lists and turns the unordered camera list into drawing order.
 */
#include "engine/render/render_scene.h"

#include <algorithm>
#include <memory>

#include "engine/render/camera.h"
#include "engine/scene/world.h"

namespace engine {

RenderScene& RenderScene::Of(World& world) {
    if (RenderScene* s = world.Get<RenderScene>())
        return *s;
    return world.Provide(std::make_unique<RenderScene>());
}

std::vector<Camera*> RenderScene::SortedCameras() const {
    std::vector<Camera*> out;
    for (Camera* c : cameras.items())
        if (c->is_active_and_enabled())
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        // RenderList::Remove moves the last item into the gap, so list position says nothing about
        // age; enable_order() settles equal depths.
        if (a->depth != b->depth)
            return a->depth < b->depth;
        return a->enable_order() < b->enable_order();
    });
    return out;
}

}  // namespace engine
