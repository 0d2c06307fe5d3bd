#pragma once
// Start positions, start checkpoints and courses of the 35 levels as scene objects.

#include <vector>

#include "content/level_layout.h"
#include "engine/scene/handle.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace content {

/// One start position per level, in level order (the start checkpoint on its first child).
std::vector<engine::Ref<engine::GameObject>> BuildLevels(engine::World& world,
                                                         const std::vector<LevelLayout>& levels);

}  // namespace content
