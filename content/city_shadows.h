#pragma once
// Shadows of the district's buildings and lamp posts, worked out once from the sun's direction
// and laid on the streets as patches of geometry, so they show at every quality level without a
// shadow map.

#include <cstddef>
#include <string>
#include <vector>

#include "content/city_layout.h"
#include "engine/core/math.h"

namespace content {

/// Where one caster's shadow falls on one receiving piece: a convex polygon just above the
/// piece's top face, in world space, in order round its edge.
struct ShadowPatch {
    /// Index into the layout's pieces of the road, kerb or marking it lies on.
    size_t receiver = 0;
    std::vector<engine::Vec3> outline;
};

/// Height of a patch above the face it lies on, metres: enough for the depth buffer to keep it
/// in front at the fog's distance.
inline constexpr float kShadowLift = 0.008f;

/// The shadows of every building and lamp post of `layout` cast by a sun in direction
/// `towards_sun` (unit, pointing up to the sun); none when the sun is at or below the horizon.
std::vector<ShadowPatch> BakeCityShadows(const CityLayout& layout, engine::Vec3 towards_sun);

/// BakeCityShadows, read from `cache_folder` when an earlier run baked the same layout under
/// the same sun, and kept there when baked; an empty folder keeps nothing.
std::vector<ShadowPatch> CachedCityShadows(const CityLayout& layout, engine::Vec3 towards_sun,
                                           const std::string& cache_folder);

/// The normal a shadow patch is lit with (its faces still look up): square to the sun and
/// turned down, so neither the sun nor a lamp above adds to it. Lamps lit per vertex would
/// otherwise shade overlapping patches apart, and those fight in the depth buffer.
engine::Vec3 ShadowNormal(engine::Vec3 towards_sun);

}  // namespace content
