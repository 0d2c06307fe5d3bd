#pragma once
// What the HUD's full reset needs of an area's route network. The network itself (ai::ZelMesh)
// derives from this, so the HUD, which sits below the AI code, never includes ai/.

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class Transform;
}

namespace hud {

class RoadNetwork : public engine::Component {
public:
    /// The way point nearest `position`; null (and an error line) when none is within reach.
    virtual engine::Transform* FindClosestTransform(engine::Vec3 position) const = 0;
};

}  // namespace hud
