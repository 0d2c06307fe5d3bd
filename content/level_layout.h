#pragma once
// Where the 35 levels lie in the city district: each level's start, its course of checkpoints
// along the streets, its time limit and star thresholds. Plain data; the riding scene builds
// the start positions and checkpoint triggers from it.

#include <string>
#include <vector>

#include "content/city_layout.h"
#include "engine/core/math.h"

namespace content {

/// The ground round a start gate where a slow rider is offered its race, metres: across the
/// street, and from a little before the gate to well past it, so that the offer stays up while
/// the rider stops to read it and goes only when the rider rides on.
struct StartZone {
    float width = 15;
    float behind = 6;
    float ahead = 16;
    float height = 4;
};
inline constexpr StartZone kStartZone;

struct LevelLayout {
    int level = 0;
    std::string race_name;
    /// Name of the course object; AI races carry their record number after the fifth character.
    std::string course_name;
    engine::Vec3 start;
    /// Heading of the start, degrees about Y.
    float yaw = 0;
    /// In riding order; the last one is the finish. An AI race's first one is on its start.
    std::vector<engine::Vec3> checkpoints;
    float time_limit = 0;
    float time2Stars = 0;
    float time3Stars = 0;
};

/// The levels of the district `city` was built from, indexed by global level number. No two
/// starts share a street from the same crossing, and no start's zone holds the rider's spawn.
std::vector<LevelLayout> BuildLevelLayouts(const CityLayoutSettings& city);

}  // namespace content
