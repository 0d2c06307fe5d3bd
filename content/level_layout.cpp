#include "content/level_layout.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "content/parkour_courses.h"
#include "content/quarry_layout.h"
#include "hud/get_rewards.h"
#include "races/game_modes.h"

namespace content {
namespace {

using engine::Vec3;

// Walks a timed race's course may take to reach its length.
constexpr int kCourseWalks = 16;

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

// A slow average speed on a course, metres per second, by mode: parkour courses are short and
// full of stunts, AI races are flat out. Only for the estimates of unmeasured levels, whose
// limits must let the level check ride them to measure them.
float AverageSpeed(races::gameModes mode) {
    switch (mode) {
        case races::gameModes::parkour:
            return 8;
        case races::gameModes::AIRace:
            return 12;
        default:
            return 10;
    }
}

// The estimated times of a course `length` metres long. An AI race's checkpoints are numbered
// like the rider's route markers, which begin on the start line.
void FinishCourse(LevelLayout& l, races::gameModes mode, float length) {
    if (mode == races::gameModes::AIRace)
        l.checkpoints.insert(l.checkpoints.begin(), l.start);
    const LevelTimes times = TimesFromReference(l.level, length / AverageSpeed(mode));
    l.time_limit = times.time_limit;
    l.time2Stars = times.time2Stars;
    l.time3Stars = times.time3Stars;
}

// A level's place among the timed races of its mode, 0 for the first to 1 for the last.
float HardnessOf(int level) {
    const races::gameModes mode = races::ModeOfLevel(level);
    const int first = mode == races::gameModes::checkpoint ? races::kFirstCheckpointLevel
                                                           : races::kFirstAIRaceLevel;
    const int count = mode == races::gameModes::checkpoint
                          ? races::kFirstAIRaceLevel - races::kFirstCheckpointLevel
                          : races::kLevelCount - races::kFirstAIRaceLevel;
    return static_cast<float>(level - first) / static_cast<float>(count - 1);
}

// The street grid's crossings, and the streets between neighbours that courses ride.
struct Grid {
    int nodes_x = 0, nodes_z = 0;
    float pitch = 0;
    float road_width = 0;
    bool Inside(int x, int z) const { return x >= 0 && x < nodes_x && z >= 0 && z < nodes_z; }
    Vec3 At(int x, int z) const {
        return {static_cast<float>(x) * pitch, 0, static_cast<float>(z) * pitch};
    }
};

// Whether a ramp of `city` stands on the street from crossing (x, z) along `heading`.
bool RampOnStreet(const Grid& g, const CityLayout& city, int x, int z, int heading) {
    const Vec3 a = g.At(x, z), b = g.At(x + kDx[heading], z + kDz[heading]);
    const float half = g.road_width / 2;
    for (const CityPiece& piece : city.pieces) {
        if (piece.kind != CityPieceKind::kRamp)
            continue;
        const Vec3 c = piece.center;
        if (c.x > std::min(a.x, b.x) - half && c.x < std::max(a.x, b.x) + half &&
            c.z > std::min(a.z, b.z) - half && c.z < std::max(a.z, b.z) + half)
            return true;
    }
    return false;
}

// Crossings of a timed race's course after its start at (x, z) heading `heading`: `segments`
// streets through crossings none of which it meets twice (a gate or a finish met early would
// count), its start's included, never turning the same way at two crossings in a row, turning at a
// crossing with chance `turn_share`; with `avoid_ramps` a street with a ramp only where no other
// way goes on. Shorter when the walk runs into a corner it cannot leave.
std::vector<std::pair<int, int>> WalkTimedCourse(const Grid& g, const CityLayout& city, int x,
                                                 int z, int heading, int segments, float turn_share,
                                                 bool avoid_ramps, Walker& rng) {
    std::vector<std::pair<int, int>> path;
    std::set<std::pair<int, int>> met{{x, z}};
    int last_turn = 0;  // 1 or 3 (right, left) when the last crossing turned, else 0
    for (int seg = 0; seg < segments; ++seg) {
        x += kDx[heading];
        z += kDz[heading];
        path.emplace_back(x, z);
        met.insert({x, z});
        if (seg + 1 == segments)
            break;
        // Straight on first, then the turns in a drawn order; a turn comes first when drawn.
        const bool turn = rng.Below(1000) < static_cast<int>(turn_share * 1000);
        const int first_turn = rng.Below(2) == 0 ? 1 : 3;
        int options[3] = {heading, (heading + first_turn) % 4, (heading + 4 - first_turn) % 4};
        if (turn)
            std::rotate(options, options + 1, options + 3);
        int pick = -1, ramp_pick = -1;
        for (int h : options) {
            if (!g.Inside(x + kDx[h], z + kDz[h]) || met.count({x + kDx[h], z + kDz[h]}))
                continue;
            // No hairpin round one block: its street between the two turns is ridden on the
            // outside line of both, where a bike running wide misses the gate.
            if (last_turn != 0 && (h + 4 - heading) % 4 == last_turn)
                continue;
            if (avoid_ramps && RampOnStreet(g, city, x, z, h)) {
                if (ramp_pick < 0)
                    ramp_pick = h;
                continue;
            }
            pick = h;
            break;
        }
        if (pick < 0)
            pick = ramp_pick;
        if (pick < 0)
            break;
        last_turn = (pick + 4 - heading) % 4;
        heading = pick;
    }
    return path;
}

}  // namespace

std::vector<LevelLayout> BuildLevelLayouts(const CityLayoutSettings& s) {
    const float pitch = s.block_size + s.road_width;
    const int nodes_x = s.blocks_x + 1, nodes_z = s.blocks_z + 1;
    std::vector<LevelLayout> levels;
    Walker rng{s.seed * 7919u + 17u};
    const CityLayout city = BuildCityLayout(s);
    const Vec3 spawn = city.spawn_point;
    const Grid grid{nodes_x, nodes_z, pitch, s.road_width};
    const std::vector<ParkourCourse> courses =
        city.tunnel_mouth ? BuildParkourCourses(QuarryFrameOf(city)) : std::vector<ParkourCourse>{};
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

        // The crossings the course rides through, in order.
        std::vector<std::pair<int, int>> crossings;
        if (mode == races::gameModes::parkour) {
            int segments = 3 + level % 3;
            for (int seg = 0; seg < segments; ++seg) {
                x += kDx[heading];
                z += kDz[heading];
                crossings.emplace_back(x, z);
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
        } else {
            // Later races ride more streets and turn more often. Each race draws from its own
            // generator, and walks again when a walk runs into a corner short of its length.
            const float hardness = HardnessOf(level);
            const bool ai_race = mode == races::gameModes::AIRace;
            const int segments =
                static_cast<int>(std::lround(ai_race ? 4 + 5 * hardness : 4 + 6 * hardness));
            const float turn_share = 0.2f + 0.6f * hardness;
            Walker course_rng{s.seed * 104729u + static_cast<uint32_t>(level) * 7919u + 1u};
            for (int walk = 0; walk < kCourseWalks && static_cast<int>(crossings.size()) < segments;
                 ++walk) {
                std::vector<std::pair<int, int>> tried = WalkTimedCourse(
                    grid, city, x, z, heading, segments, turn_share, ai_race, course_rng);
                if (tried.size() > crossings.size())
                    crossings = std::move(tried);
            }
        }
        float length = 0;
        Vec3 last = l.start;
        std::pair<int, int> from{node % nodes_x, node / nodes_x};
        for (const auto& [cx, cz] : crossings) {
            const Vec3 next = grid.At(cx, cz);
            const Vec3 mid = (grid.At(from.first, from.second) + next) * 0.5f;
            l.checkpoints.push_back(mid);
            l.checkpoints.push_back(next);
            length += Distance(last, mid) + Distance(mid, next);
            last = next;
            from = {cx, cz};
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
        if (mode == races::gameModes::AIRace)
            l.opponent_skill = races::ShownLevelNumber(level);
        FinishCourse(l, mode, length);
        levels.push_back(std::move(l));
    }
    return levels;
}

LevelTimes TimesFromReference(int level, float reference) {
    LevelTimes out;
    // A quarter second of grace: a ride in another build, whose clock's last digits differ,
    // still earns the stars of a reference that fell on a whole second.
    out.time3Stars = std::ceil(reference + 0.25f);
    out.time2Stars = std::ceil(reference * 1.25f);
    out.time_limit = TimeLimit(level, out.time3Stars);
    return out;
}

float TimeLimit(int level, float time3Stars) {
    const float margin = races::ModeOfLevel(level) == races::gameModes::checkpoint
                             ? 0.6f - 0.3f * HardnessOf(level)
                             : 0.6f;
    return std::ceil(time3Stars * (1 + margin) + 10);
}

void ApplyLevelTimes(std::vector<LevelLayout>& levels, const std::vector<hud::RewardClass>& table) {
    for (LevelLayout& l : levels) {
        if (l.level < 0 || l.level >= static_cast<int>(table.size()))
            continue;
        const hud::RewardClass& record = table[static_cast<size_t>(l.level)];
        if (!(record.timeFor3Stars > 0) || !(record.timeFor2Stars > 0))
            continue;
        l.time3Stars = record.timeFor3Stars;
        l.time2Stars = record.timeFor2Stars;
        l.time_limit = TimeLimit(l.level, record.timeFor3Stars);
    }
}

}  // namespace content
