#include "content/level_layout.h"

#include <cmath>
#include <set>
#include <utility>

#include "content/parkour_courses.h"
#include "content/quarry_layout.h"
#include "races/game_modes.h"

namespace content {
namespace {

using engine::Vec3;

// Headings along the street grid: +Z, +X, −Z, −X.
constexpr int kDx[] = {0, 1, 0, -1};
constexpr int kDz[] = {1, 0, -1, 0};

struct Walker {
    uint32_t state;
    int Below(int n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
    }
};

// Typical average speed on a course, metres per second, by mode: parkour courses are short and
// full of stunts, AI races are flat out.
float AverageSpeed(races::gameModes mode) {
    switch (mode) {
        case races::gameModes::parkour:
            return 12;
        case races::gameModes::AIRace:
            return 24;
        default:
            return 18;
    }
}

// The time limit and star thresholds of a course `length` metres long. An AI race's checkpoints
// are numbered like the rider's route markers, which begin on the start line.
void FinishCourse(LevelLayout& l, races::gameModes mode, float length) {
    if (mode == races::gameModes::AIRace)
        l.checkpoints.insert(l.checkpoints.begin(), l.start);
    float par = length / AverageSpeed(mode);
    l.time_limit = std::ceil(par * 1.6f + 10);
    l.time2Stars = std::ceil(par * 1.25f);
    l.time3Stars = std::ceil(par);
}

}  // namespace

std::vector<LevelLayout> BuildLevelLayouts(const CityLayoutSettings& s) {
    const float pitch = s.block_size + s.road_width;
    const int nodes_x = s.blocks_x + 1, nodes_z = s.blocks_z + 1;
    std::vector<LevelLayout> levels;
    Walker rng{s.seed * 7919u + 17u};
    const CityLayout district = BuildCityLayout(s);
    const Vec3 spawn = district.spawn_point;
    const std::vector<ParkourCourse> courses = district.tunnel_mouth
                                                   ? BuildParkourCourses(QuarryFrameOf(district))
                                                   : std::vector<ParkourCourse>{};
    std::set<std::pair<int, int>> taken;  // (node, heading) of the starts so far
    for (int level = 0; level < races::kLevelCount; ++level) {
        races::gameModes mode = races::ModeOfLevel(level);
        LevelLayout l;
        l.level = level;
        l.race_name = (mode == races::gameModes::parkour      ? "PARKOUR "
                       : mode == races::gameModes::checkpoint ? "CHECKPOINT RACE "
                                                              : "STREET DUEL ") +
                      races::ShownLevelText(level);
        l.course_name = "Race_" + std::to_string(mode == races::gameModes::AIRace
                                                     ? races::ShownLevelNumber(level)
                                                     : level + 1);

        // Starts go round the grid's nodes, each leaving along a street that exists.
        int node = level % (nodes_x * nodes_z);
        int x = node % nodes_x, z = node / nodes_x;
        int heading = level / (nodes_x * nodes_z) % 4;
        // The start sits a little into the street, clear of the crossing.
        const Vec3 node_pos{x * pitch, 0, z * pitch};
        auto start_along = [&](int h) {
            return node_pos + Vec3{static_cast<float>(kDx[h]), 0, static_cast<float>(kDz[h])} *
                                  (s.road_width * 0.5f + 6);
        };
        // Whether the start's zone (and a bike's length round it) holds the spawn.
        auto holds_spawn = [&](int h) {
            Vec3 d = spawn - start_along(h);
            float along = d.x * kDx[h] + d.z * kDz[h], across = d.x * kDz[h] - d.z * kDx[h];
            return along > -kStartZone.behind - 2 && along < kStartZone.ahead + 2 &&
                   std::fabs(across) < kStartZone.width / 2 + 2;
        };
        for (int tries = 0; tries < 4; ++tries) {
            int nx = x + kDx[heading], nz = z + kDz[heading];
            if (nx >= 0 && nx < nodes_x && nz >= 0 && nz < nodes_z &&
                !taken.count({node, heading}) && !holds_spawn(heading))
                break;
            heading = (heading + 1) % 4;
        }
        taken.insert({node, heading});
        l.yaw = 90.0f * heading;
        l.start = start_along(heading);

        int segments = mode == races::gameModes::parkour ? 3 + level % 3 : 4 + level % 5;
        float length = 0;
        Vec3 last = l.start;
        for (int seg = 0; seg < segments; ++seg) {
            int nx = x + kDx[heading], nz = z + kDz[heading];
            Vec3 next{nx * pitch, 0, nz * pitch};
            Vec3 mid = (Vec3{x * pitch, 0, z * pitch} + next) * 0.5f;
            l.checkpoints.push_back(mid);
            l.checkpoints.push_back(next);
            length += Distance(last, mid) + Distance(mid, next);
            last = next;
            x = nx;
            z = nz;
            // At the crossing, go on straight or turn, never back and never off the grid.
            int options[3] = {heading, (heading + 1) % 4, (heading + 3) % 4};
            int pick = rng.Below(3);
            for (int k = 0; k < 3; ++k) {
                int h = options[(pick + k) % 3];
                int tx = x + kDx[h], tz = z + kDz[h];
                if (tx >= 0 && tx < nodes_x && tz >= 0 && tz < nodes_z) {
                    heading = h;
                    break;
                }
            }
        }
        // The parkour levels are the quarry's courses. Their walk above still runs, so the
        // later levels keep their streets.
        if (mode == races::gameModes::parkour && level < static_cast<int>(courses.size())) {
            const ParkourCourse& course = courses[static_cast<size_t>(level)];
            l.start = course.start;
            l.yaw = course.yaw;
            l.checkpoints = course.checkpoints;
            length = course.length;
        }
        FinishCourse(l, mode, length);
        levels.push_back(std::move(l));
    }
    return levels;
}

}  // namespace content
