/*
 * Each frame Update handles the switch key, fills an empty route from the network once per
 * switching on, drops lost and reached way points, then hands the remaining positions to the line
 * renderer. Start only brings the line's visibility into step with `findRoute`.
 */
#include "ai/zel_mesh_finder.h"

#include <algorithm>

#include "ai/zel_mesh.h"
#include "engine/input/input.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace ai {

void ZelMesh_Finder::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(theMM);
    remap.Apply(point);
    for (auto& r : route) remap.Apply(r);
    remap.Apply(theLR);
}

void ZelMesh_Finder::Start() {
    ShowLine(findRoute);
}

void ZelMesh_Finder::ShowLine(bool shown) {
    if (theLR)
        theLR->SetEnabled(shown);
}

// With nothing to follow, the shortest route the network baked.
void ZelMesh_Finder::TakeRouteFromNetwork() {
    // Set before the checks, so a network with no routes is asked once and not every frame;
    // pressing M clears it for another try.
    updatedOnce = true;
    if (!route.empty() || !theMM || !theMM->mmBD || theMM->mmBD->allRoutes.empty())
        return;
    const auto& routes = theMM->mmBD->allRoutes;
    const auto shortest = std::min_element(routes.begin(), routes.end(), [](auto& a, auto& b) {
        return a.routeDistance < b.routeDistance;
    });
    for (const auto& node : shortest->nodes)
        if (node.me)
            route.push_back(node.me);
    if (!point && !route.empty())
        point = route.back();
}

void ZelMesh_Finder::Update() {
    if (world().input().GetKeyDown(engine::Key::kM)) {
        findRoute = !findRoute;
        updatedOnce = false;
    }
    if (!theLR)
        return;
    if (!findRoute) {
        ShowLine(false);
        return;
    }
    if (!updatedOnce)
        TakeRouteFromNetwork();
    const engine::Vec3 here = transform().position();
    // References that have gone empty must leave first, as front() and the loop below dereference
    // what remains.
    std::erase_if(route, [](const auto& r) { return !r; });
    if (!route.empty() &&
        (route.front()->transform().position() - here).Length() < cutOffDistance) {
        route.erase(route.begin());
        if (route.empty()) {
            findRoute = false;
            ShowLine(false);
            return;
        }
    }
    std::vector<engine::Vec3> line{here};
    for (const auto& r : route) line.push_back(r->transform().position());
    // The destination is added only if the route does not already end there, which would double
    // the last point. With an empty route the line runs straight to it.
    if (point && point.get() != (route.empty() ? nullptr : route.back().get()))
        line.push_back(point->transform().position());
    theLR->SetPositions(std::move(line));
    ShowLine(true);
}

}  // namespace ai
