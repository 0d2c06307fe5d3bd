#pragma once
// Builds one of the five bikes as scene objects: rigid body and hull, wheel and axle nodes, the
// visual model, lights, exhausts, sounds, camera anchors, the drive controller and its race
// manager on a collider child.

#include "content/bike_looks.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine
namespace vehicle {
class BikeControl;
}
namespace races {
class Checkpoint_Resetter;
}

namespace content {

/// Layer of the bikes' own colliders (kept out of the race manager's ground check).
inline constexpr int kBikeLayer = 8;

struct BuiltBike {
    engine::GameObject* root = nullptr;
    vehicle::BikeControl* control = nullptr;
    races::Checkpoint_Resetter* manager = nullptr;
    /// The rider figure's root.
    engine::GameObject* rider = nullptr;
};

/// Bike `index` (0 … 4) under `parent`, its root at `position` facing `yaw` degrees.
BuiltBike BuildBike(engine::World& world, int index, engine::GameObject* parent,
                    engine::Vec3 position, float yaw = 0);

/// The tuning that makes each bike ride differently.
void ApplyBikeTuning(int index, vehicle::BikeControl& bike);

}  // namespace content
