#pragma once
// A picture of the riding city seen from above, +Z up and +X right: its streets, kerbs,
// buildings and ramps, every area's route network (way points, who sees whom, the baked
// routes), every level's start and course, and the rider's spawn, with a legend and a scale.

#include <string>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace app {

/// The map's palette.
namespace map_colors {
using engine::Color;
inline constexpr Color kBackground{0.33f, 0.45f, 0.3f, 1};
inline constexpr Color kStreet{0.22f, 0.22f, 0.24f, 1};
inline constexpr Color kKerb{0.7f, 0.7f, 0.68f, 1};
inline constexpr Color kBuilding{0.78f, 0.66f, 0.5f, 1};
inline constexpr Color kBuildingEdge{0.45f, 0.36f, 0.26f, 1};
inline constexpr Color kRampColor{0.95f, 0.55f, 0.1f, 1};
inline constexpr Color kBarrier{0.8f, 0.15f, 0.15f, 1};
inline constexpr Color kSight{0.75f, 0.85f, 1, 0.7f};
inline constexpr Color kWayPoint{0.2f, 0.55f, 1, 1};
inline constexpr Color kBakedRoute{1, 0.2f, 0.9f, 0.9f};
inline constexpr Color kParkour{0.3f, 0.95f, 0.3f, 1};
inline constexpr Color kCheckpointRace{1, 0.85f, 0.1f, 1};
inline constexpr Color kAIRace{0.2f, 0.95f, 0.95f, 1};
inline constexpr Color kSpawn{1, 0.1f, 0.1f, 1};
inline constexpr Color kInk{1, 1, 1, 1};
inline constexpr Color kPanel{0.1f, 0.1f, 0.12f, 1};
}  // namespace map_colors

struct CityMap {
    engine::Texture image;
    /// Pixels per metre, and the world's x and z at the map's left and top edges.
    float scale = 1;
    float left = 0, top = 0;
    /// The pixel of a world point on the ground.
    engine::Vec2 Pixel(engine::Vec3 world) const {
        return {(world.x - left) * scale, (top - world.z) * scale};
    }
};

/// Builds the riding city's areas on real physics, bakes their route networks and draws them.
CityMap DrawCityMap();

/// The --map command: writes DrawCityMap's picture to `path` as PNG and prints the path;
/// 0, or 1 (and an error line) when the file cannot be written.
int WriteCityMap(const std::string& path);

}  // namespace app
