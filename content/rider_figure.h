#pragma once
// The rider figure: the animation rig's skeleton dressed with simple meshes (suit, gloves,
// boots and a helmet in the bike's colours).

#include "engine/core/math.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace content {

/// Layer of the rider's helmet, hidden by the driver view so the camera can sit inside it.
inline constexpr int kHelmetLayer = 10;

struct RiderColors {
    engine::Color suit{0.12f, 0.12f, 0.14f, 1};
    engine::Color trim{0.8f, 0.1f, 0.1f, 1};
    engine::Color helmet{0.9f, 0.9f, 0.92f, 1};
    engine::Color visor{0.05f, 0.07f, 0.1f, 1};
};

/// Builds the rider under `parent` (feet at the parent's origin, facing +Z) and returns its root.
engine::GameObject& BuildRiderFigure(engine::World& world, engine::GameObject* parent,
                                     const RiderColors& colors = {});

}  // namespace content
