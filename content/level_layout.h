#pragma once
// Where the 35 levels lie in the city district: each level's start, its course of checkpoints
// along the streets, its time limit and star thresholds. Plain data; the riding scene builds
// the start positions and checkpoint triggers from it.

#include <string>
#include <vector>

#include "content/city_layout.h"
#include "engine/core/math.h"

namespace hud {
struct RewardClass;
}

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
    /// An AI race's opponent difficulty (its Skill): higher in every later race; 0 elsewhere.
    int opponent_skill = 0;
    float time_limit = 0;
    float time2Stars = 0;
    float time3Stars = 0;
};

/// The levels of the district `city` was built from, indexed by global level number. No two
/// starts share a street from the same crossing, and no start's zone holds the rider's spawn.
/// A checkpoint race or an AI race is longer and turns more often than the one before it; no
/// course rides a street twice, and an AI race keeps off the streets with ramps where it can.
/// The times are estimates from each course's length until ApplyLevelTimes gives measured ones.
std::vector<LevelLayout> BuildLevelLayouts(const CityLayoutSettings& city);

/// A level's star thresholds and time limit, seconds.
struct LevelTimes {
    float time3Stars = 0;
    float time2Stars = 0;
    float time_limit = 0;
};
/// The one rule from a level's reference time (the level check's ride: the autopilot on the
/// fastest bike) to its times: three stars at the reference and a quarter second, two at 25 %
/// more, both rounded up to whole seconds (an AI race cuts them to whole seconds); the limit
/// from TimeLimit.
LevelTimes TimesFromReference(int level, float reference);
/// The time limit of `level` from its three-star time: 60 % more and 10 s on the first
/// checkpoint race (a new rider on the weakest bike, with a fall or two, still makes it), the
/// share falling to 30 % on the last; 60 % in the other modes, whose clock only times the ride.
float TimeLimit(int level, float time3Stars);
/// Every level's times from its reward record (the table read from "data.json"); a level whose
/// record has no measured times (a template's zeros, or no record) keeps its estimate.
void ApplyLevelTimes(std::vector<LevelLayout>& levels, const std::vector<hud::RewardClass>& table);

}  // namespace content
