#pragma once
// The Bullet physics backend (single precision). Also the headless world for tests.

#include <memory>

#include "engine/physics/physics_world.h"

namespace engine {

class World;

/// A physics world on Bullet; it reads the layer matrix from `world`, which must outlive it.
std::unique_ptr<PhysicsWorld> CreateBulletPhysics(World& world);

}  // namespace engine
