#include "content/parkour_courses.h"

#include <cmath>
#include <string_view>

#include "content/layout_kit.h"

namespace content {
namespace {

using engine::Color;
using engine::Vec3;

constexpr Color kDirtLane{0.34f, 0.26f, 0.19f, 1};
constexpr Color kDeck{0.62f, 0.6f, 0.56f, 1};

// What each course asks, in riding order: K a kicker, G a gap between a take-off and a landing
// ramp, T a table to ride up onto and off, P a moving platform, S a slalom between posts.
constexpr std::string_view kObstacles[kParkourCourses] = {
    "KK", "KGK", "GTK", "KPGT", "GPTGK", "TGPSG", "GTPGSK", "GPTSGPG", "TGPGSTG", "GTPGSGPTG"};

// Along the lane before the first obstacle, so a standing start reaches jumping speed.
constexpr float kLeadIn = 60;
// Flat ground after an obstacle, where its checkpoint stands.
constexpr float kAfter = 26;
constexpr float kCheckpointAfter = 14;
// From the last checkpoint to the finish, and beyond the finish to the lane's end.
constexpr float kToFinish = 30;
constexpr float kRunOut = 70;
constexpr float kLaneWidth = 14;
constexpr float kObstacleWidth = 8;

// Places pieces along one lane: `a` metres from the start along its heading, `x` to its right.
class Lane {
public:
    Lane(ParkourCourse& course, Vec3 start, float yaw)
        : course_(course),
          start_(start),
          yaw_(yaw),
          forward_(engine::Quat::Euler(0, yaw, 0) * Vec3::Forward()),
          right_{forward_.z, 0, -forward_.x} {}

    Vec3 At(float a, float x = 0) const { return start_ + forward_ * a + right_ * x; }

    // A wedge from `a` rising by `rise` over `length`, or falling when `down`.
    void Ramp(float a, float rise, float length, bool down = false) {
        course_.pieces.push_back({CityPieceKind::kRamp, At(a + length / 2),
                                  Vec3{kObstacleWidth, rise, length}, yaw_ + (down ? 180.0f : 0.0f),
                                  0, palette::kRamp});
    }

    // A box along the lane from `a`, `length` long, standing on the ground.
    void Block(CityPieceKind kind, float a, float x, Vec3 size, Color color) {
        Vec3 c = At(a + size.z / 2, x);
        c.y = size.y / 2;
        const bool across = std::fabs(forward_.x) > 0.5f;
        course_.pieces.push_back(
            {kind, c, across ? Vec3{size.z, size.y, size.x} : size, 0, 0, color});
    }

private:
    ParkourCourse& course_;
    Vec3 start_;
    float yaw_;
    Vec3 forward_, right_;
};

// NOLINTNEXTLINE(readability-function-size): one obstacle after another down the lane
ParkourCourse BuildCourse(int level, Vec3 start, float yaw) {
    ParkourCourse course;
    course.level = level;
    course.start = start;
    course.yaw = yaw;
    Lane lane(course, start, yaw);
    const float t = static_cast<float>(level) / (kParkourCourses - 1);
    const float kicker = 0.8f + 1.2f * t, take_off = 1.0f + 1.2f * t,
                gap = (2.5f + 1.5f * t) * take_off, table = 1.0f + 1.5f * t;
    course.line.push_back(start);
    float a = kLeadIn;
    int weave = 1;
    for (char obstacle : kObstacles[level]) {
        switch (obstacle) {
            case 'K':
                lane.Ramp(a, kicker, 5 * kicker);
                a += 5 * kicker + 24;  // and where a fast rider comes down
                break;
            case 'G':
                lane.Ramp(a, take_off, 5 * take_off);
                lane.Ramp(a + 5 * take_off + gap, take_off, 5 * take_off, true);
                a += 10 * take_off + gap + 10;
                break;
            case 'T': {
                constexpr float kDeckLength = 16;
                lane.Ramp(a, table, 4 * table);
                lane.Block(CityPieceKind::kKerb, a + 4 * table, 0,
                           {kObstacleWidth, table, kDeckLength}, kDeck);
                lane.Ramp(a + 4 * table + kDeckLength, table, 4 * table, true);
                a += 8 * table + kDeckLength;
                break;
            }
            case 'P': {
                CoursePlatform p;
                p.size = {7, 0.7f, 18};
                p.speed = 1.5f + 3.5f * t;
                p.travel = 8 + 6 * t;
                p.yaw = yaw;
                // It starts at the far end of its track and comes towards the rider first.
                p.center = lane.At(a + p.travel + p.size.z / 2);
                p.center.y = p.size.y / 2;
                course.platforms.push_back(p);
                a += p.travel + p.size.z + 6;
                break;
            }
            case 'S': {
                constexpr float kSpacing = 22, kSwing = 3.5f;
                for (int k = 0; k < 3; ++k, weave = -weave) {
                    const float at = a + kSpacing * (k + 1);
                    course.line.push_back(lane.At(at, kSwing * weave));
                    lane.Block(CityPieceKind::kBarrier, at - 0.6f, -2.5f * weave,
                               {1.2f, 1.4f, 1.2f},
                               k % 2 ? palette::kBarrierWhite : palette::kBarrierRed);
                }
                a += kSpacing * 4;
                course.line.push_back(lane.At(a));
                break;
            }
            default:
                break;
        }
        a += kAfter;
        course.checkpoints.push_back(lane.At(a - kAfter + kCheckpointAfter));
    }
    a += kToFinish - (kAfter - kCheckpointAfter);
    course.checkpoints.push_back(lane.At(a));
    course.length = a;
    course.line.push_back(lane.At(a + kRunOut / 2));
    // The lane, from behind the start to its end, and red and white blocks across its end.
    const float from = -12, to = a + kRunOut;
    lane.Block(CityPieceKind::kRoad, from, 0, {kLaneWidth, 0.02f, to - from}, kDirtLane);
    course.pieces.back().center.y = 0.012f;
    course.pieces.back().solid = false;
    for (int k = 0; k < 5; ++k)
        lane.Block(CityPieceKind::kBarrier, to, (k - 2) * 4.0f, {4, 1.4f, 3},
                   k % 2 ? palette::kBarrierWhite : palette::kBarrierRed);
    return course;
}

}  // namespace

std::vector<ParkourCourse> BuildParkourCourses(const QuarryFrame& frame) {
    std::vector<ParkourCourse> courses;
    constexpr int kLanes = kParkourCourses / 2;
    constexpr float kLaneSpacing = 85, kFromRoad = 30;
    for (int level = 0; level < kParkourCourses; ++level) {
        const int lane = level % kLanes;
        const bool north = level < kLanes;
        const float x = frame.east - 90 - kLaneSpacing * static_cast<float>(lane);
        const float z = frame.tunnel_z + (north ? kFromRoad : -kFromRoad);
        courses.push_back(BuildCourse(level, {x, 0, z}, north ? 0.0f : 180.0f));
    }
    return courses;
}

}  // namespace content
