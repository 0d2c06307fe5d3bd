#pragma once
// The Bullet physics backend (single precision). Also the headless world for tests.

#include <memory>
#include <string>

#include "engine/physics/physics_world.h"

namespace engine {

class World;

/// A physics world on Bullet; it reads the layer matrix from `world`, which must outlive it.
/// Mesh colliders' shapes are kept in `mesh_cache_folder` between runs, when one is given.
std::unique_ptr<PhysicsWorld> CreateBulletPhysics(World& world, std::string mesh_cache_folder = {});

}  // namespace engine
