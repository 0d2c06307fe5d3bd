#pragma once
// A developer overlay: a guide line from the rider's bike along a route of way points to a
// destination. The key M switches it; each way point is dropped from the line once the bike
// comes near it, and the last one switches the overlay off.

#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"

namespace engine {
class LineRenderer;
}

namespace ai {

class ZelMesh;

class ZelMesh_Finder : public engine::Cloneable<ZelMesh_Finder> {
public:
    /// Editor: the network whose baked routes feed an empty route. May be empty.
    engine::Ref<ZelMesh> theMM;
    /// The destination; with none, the end of the route taken from the network.
    engine::Ref<engine::GameObject> point;
    /// Way points still ahead, next first.
    std::vector<engine::Ref<engine::GameObject>> route;
    /// The line is shown.
    bool findRoute = false;
    /// Editor: the guide line; without it the overlay does nothing.
    engine::Ref<engine::LineRenderer> theLR;
    /// The route has been taken from the network since the overlay was last switched on.
    bool updatedOnce = false;
    /// A way point this near is reached, metres.
    float cutOffDistance = 10;

    void Start() override;
    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "ZelMesh_Finder"; }

private:
    void TakeRouteFromNetwork();
    void ShowLine(bool shown);
};

}  // namespace ai
