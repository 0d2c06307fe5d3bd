#pragma once
// Turns a city layout into scene objects: static, batched renderers and, for the solid pieces,
// static colliders tagged by surface.

#include "content/city_layout.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace content {

/// Layer of the city's buildings and street furniture: what a rider can crash into.
inline constexpr int kCityLayer = 9;
/// Layer of the ground the wheels ride on: streets, kerbs, ramps, grass.
inline constexpr int kRoadLayer = 11;

/// Builds every piece of `layout` under a new root object "City" and returns that root.
engine::GameObject& BuildCity(engine::World& world, const CityLayout& layout);

}  // namespace content
