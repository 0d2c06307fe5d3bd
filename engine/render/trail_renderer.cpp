/*
 * Keeps trail points oldest first by adding at the back and expiring from the front, and lists the
 * trail in its world's RenderScene while enabled.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {

void TrailRenderer::OnEnable() {
    points_.clear();
    RenderScene::Of(world()).trails.Add(this);
}

void TrailRenderer::OnDisable() {
    points_.clear();
    RenderScene::Of(world()).trails.Remove(this);
}

void TrailRenderer::LateUpdate() {
    double now = world().time().time();
    auto expired = [&](const Point& p) { return now - p.time > time; };
    // Ages fall towards the back, so the first unexpired point ends the search.
    points_.erase(points_.begin(), std::find_if_not(points_.begin(), points_.end(), expired));
    if (!emitting)
        return;
    Vec3 here = transform().position();
    if (points_.empty() || Distance(points_.back().position, here) >= min_vertex_distance)
        points_.push_back({here, now});
}

}  // namespace engine
