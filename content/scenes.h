#pragma once
// The game's scenes by build index: 0 start, 1 garage, 2 riding.

namespace engine {
class World;
}

namespace content {

inline constexpr int kStartScene = 0;
inline constexpr int kGarageScene = 1;
inline constexpr int kRidingScene = 2;

/// Registers every scene builder with the world's scene manager.
void RegisterScenes(engine::World& world);

}  // namespace content
