#pragma once
// The ten parkour courses of the quarry as plain data. Each runs down its own dirt lane from a
// start gate away from the quarry's road: kickers, gaps between a take-off and a landing ramp,
// tables to ride up onto and off, moving platforms to ride over and a slalom between posts,
// with a checkpoint after each and a finish with room to stop beyond it. The first course is two
// small kickers; each later one has more and bigger obstacles, wider gaps and faster platforms.

#include <string>
#include <vector>

#include "content/city_layout.h"
#include "content/quarry_layout.h"
#include "engine/core/math.h"

namespace content {

/// A platform that shuttles along its lane: its deck's centre starts at `center` and moves
/// along the local −z of its heading `yaw` at `speed` for `travel` metres, then back, and on.
struct CoursePlatform {
    engine::Vec3 center;
    /// Full width, height and length of the deck, whose ends slope down to the ground.
    engine::Vec3 size;
    float yaw = 0;
    float speed = 2;
    float travel = 10;
    /// Length of each sloped end, included in `size.z`.
    float slope = 4;
};

struct ParkourCourse {
    int level = 0;
    engine::Vec3 start;
    /// Heading of the start and the lane, degrees about Y.
    float yaw = 0;
    /// In riding order; the last one is the finish.
    std::vector<engine::Vec3> checkpoints;
    std::vector<CityPiece> pieces;
    std::vector<CoursePlatform> platforms;
    /// The line a rider follows, on the ground: from the start over every obstacle to past the
    /// finish.
    std::vector<engine::Vec3> line;
    /// From the start to the finish, metres.
    float length = 0;
};

inline constexpr int kParkourCourses = 10;

/// The courses of levels 0 to 9 in the quarry of `frame`.
std::vector<ParkourCourse> BuildParkourCourses(const QuarryFrame& frame);

}  // namespace content
