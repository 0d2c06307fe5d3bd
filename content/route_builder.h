#pragma once
// The level tool for routes: chains of nodes through the district's streets, corners rounded so
// a bike can take them, a braking node before every sharp corner and full throttle after it,
// and a swerve round every ramp on the way. Builds them into AI_Path objects whose nodes are
// named "Node_" + index, the names the AI rider and the rider's route tracker read.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/node_speed_info.h"
#include "content/city_layout.h"
#include "content/level_layout.h"
#include "content/parkour_courses.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine
namespace ai {
class AI_Path;
class AI_Movement;
struct difficultyVariables;
}  // namespace ai

namespace content {

struct RouteNode {
    engine::Vec3 position;
    std::optional<ai::typeOfSpeed> operation = std::nullopt;
    float breakTime = 0;
};

struct Route {
    std::string name;
    std::vector<RouteNode> nodes;
    /// Ends where it began.
    bool loop = false;
    /// Metres along the nodes.
    float Length() const;
};

struct RouteSettings {
    /// Radius of the arc that rounds a corner of the streets, metres.
    float corner_radius = 30;
    /// How far outside the street's middle a corner is entered and left, metres.
    float corner_offset = 5.5f;
    /// Greatest distance between two nodes on a straight, metres.
    float node_spacing = 12;
    /// Corners turning more than this get a braking node before them, degrees.
    float braking_turn = 30;
    /// How far before a corner's arc the braking node stands, metres (at most half the leg).
    float braking_distance = 90;
    /// Braking nodes on the straight after a braking corner before the one that lets go.
    int exit_braking_nodes = 2;
    /// Height of the nodes over the road, about where a bike's root rides, metres.
    float node_height = 1;
    /// How far beside a ramp's middle a route passes it, metres; over what length before and
    /// after the ramp it keeps that clearance, so that a fast bike that lags its line is already
    /// beside the ramp when it gets there; and over what length beyond that it moves across.
    float ramp_clearance = 5.5f;
    float ramp_hold = 8;
    float ramp_fade = 20;
};

/// Names of the district's routes.
inline constexpr std::string_view kLongestRoute = "Longest";
inline constexpr std::string_view kOuterLoop = "Outer Loop";
inline constexpr std::string_view kInnerLoop = "Inner Loop";
inline constexpr std::string_view kBlockLoop = "Block Loop";
inline constexpr std::string_view kFirstCorner = "First Corner";

/// A route along the street-centre polyline `corners` (street crossings and end points) of
/// `city`, rounded, with speed nodes and clear of ramps.
Route BuildStreetRoute(std::string name, const std::vector<engine::Vec3>& corners,
                       const CityLayout& city, const RouteSettings& settings = {});

/// The district's routes: the longest one through its streets and down the avenue, three loops
/// and a short one round the first corner from the rider's spawn.
std::vector<Route> BuildDistrictRoutes(const CityLayoutSettings& settings, const CityLayout& city);

/// Name of the route a rider rides level `level` along.
std::string LevelRouteName(int level);

/// A lane of level `level`'s course: from its start, `side` metres right of the street's middle
/// there, over every crossing where the course turns, to its finish.
Route BuildCourseRoute(std::string name, const LevelLayout& level, const CityLayout& city,
                       float side = 0);

/// The line of parkour course `course`, straight over its obstacles (no swerve round its ramps),
/// its slalom's bends rounded.
Route BuildParkourRoute(std::string name, const ParkourCourse& course);

/// The rider's route markers of AI race `level`: one on its start, `side` metres right of the
/// street's middle, then one on each checkpoint after it, so marker k stands on checkpoint k.
Route BuildCourseMarkers(std::string name, const LevelLayout& level, float side,
                         const RouteSettings& settings = {});

/// Scene object `route.name` under `parent` with an AI_Path over child nodes "Node_0" … Every
/// node with an instruction carries a Node_Speed_Info. With `markers`, every node is also a
/// trigger tagged "Player_Path" across the road, a route marker for the rider's tracker.
ai::AI_Path& BuildRoute(engine::World& world, const Route& route, engine::GameObject* parent,
                        bool markers = false);

/// AI races, each with an opponent one difficulty step above the last race's.
inline constexpr int kAIRaceSteps = 10;
/// The difficulty records of AI riders, easiest first: one per AI race, its opponent's, then
/// kFullSkill's, which rides the bike as it is, as a player would.
std::vector<ai::difficultyVariables> AIDifficulties();
/// Skill of an AI rider on an untouched bike: the autopilot's.
inline constexpr int kFullSkill = kAIRaceSteps + 1;

/// Gives `bike` an AI rider at difficulty `skill` (1-based) with the difficulty table, on no
/// route yet.
ai::AI_Movement& AddAIRider(engine::GameObject& bike, int skill);

/// Makes `bike` an AI rider of `path` at difficulty `skill` (1-based), riding from node 0 to
/// the route's end. The bike's drive controller goes into AI mode.
void EquipAIRider(engine::GameObject& bike, ai::AI_Path& path, int skill);

}  // namespace content
