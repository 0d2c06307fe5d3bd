#pragma once
// A side view of one of the bikes drawn from UI images: two spoked wheels, bodywork in the
// bike's paint, seat, exhaust and a crouched rider. Used by the start screen and the house
// adverts.

#include <string>

#include "engine/ui/widget_factory.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace content {

struct BikePoster {
    /// The whole bike (800 × 440 canvas units at scale 1); tilt it for a wheelie.
    engine::GameObject* root = nullptr;
    /// Turn these about Z to spin the wheels.
    engine::Transform* front_wheel = nullptr;
    engine::Transform* back_wheel = nullptr;
};

/// Bike `index` (0 … 4) facing right, placed in `parent` by `place`, whose position puts the back
/// axle (the turning point); its wheels are 240 units across.
BikePoster CreateBikePoster(engine::GameObject& parent, const std::string& name,
                            const engine::ui::RectPlacement& place, int index);

}  // namespace content
