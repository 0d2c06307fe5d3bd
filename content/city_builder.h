#pragma once
// Turns a city layout into scene objects: static, batched renderers and, for the solid pieces,
// static colliders tagged by surface.

#include <string_view>

#include "content/city_layout.h"
#include "content/city_look.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace content {

/// Layer of the city's buildings and street furniture: what a rider can crash into.
inline constexpr int kCityLayer = 9;
/// Layer of the ground the wheels ride on: streets, kerbs, ramps, grass.
inline constexpr int kRoadLayer = 11;

/// Builds every piece of `layout` under a new root object `name` and returns that root. Besides
/// the pieces, it adds what only the eye needs: shop fronts, pools of lamp light on the road
/// (and the lamps' lights after dark), and a skyline beyond the district; none of it collides.
engine::GameObject& BuildCity(engine::World& world, const CityLayout& layout,
                              TimeOfDay time = TimeOfDay::kDay, std::string_view name = "City");

}  // namespace content
