#pragma once
// The level check: each level ridden headless by the autopilot from a fresh scene, judged from
// its ride report.

#include <string>
#include <vector>

#include "app/ride_report.h"

namespace app {

/// Bike the check rides unless --bike names one: the fastest of the garage, as an AI race is won
/// by out-riding the opponent.
inline constexpr int kLevelCheckBike = 3;
/// Game seconds a checked ride may take before it is given up.
inline constexpr float kLevelCheckSeconds = 300;
/// Game seconds a ride goes on after the autopilot reached its route's end without a finish.
inline constexpr float kLevelCheckAfterRoute = 20;

struct LevelCheck {
    int level = 0;
    /// "parkour", "checkpoint" or "ai"; as the report names the race, or by the level's number
    /// when no race started.
    std::string mode;
    /// The race was won: its result paid and gave stars.
    bool finished = false;
    /// Race clock at the finish or at the end of the ride, seconds.
    float time = 0;
    int stars = 0;
    /// Why the level was not finished; empty when it was.
    std::string reason;
};

/// Whether the ride of a checked level can stop: its race lost, or won and its result given, or
/// the autopilot long past its route's end.
bool LevelRideOver(const RideReport& report, float seconds_after_route);
/// The verdict on level `level` from the report its ride ended with.
LevelCheck JudgeLevelRide(int level, const RideReport& report);
/// The verdict on an AI race ridden once against each opponent template (ride i against
/// template i): finished when every ride was, with the time and stars of the slowest win;
/// otherwise the first failure's, its reason naming the opponents that were not beaten.
LevelCheck CombineOpponentRides(const std::vector<LevelCheck>& rides);
/// One line of JSON: level, mode, finished, time, stars and, when not finished, reason; when
/// finished also the star thresholds and time limit the time gives the level as its reference
/// ("timeFor3Stars", "timeFor2Stars", "timeLimit"), which scripts/measure_level_times.py writes
/// into "data.json".
std::string LevelCheckJson(const LevelCheck& check);

}  // namespace app
