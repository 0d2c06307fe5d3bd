#include "content/level_builder.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"
#include "races/checkpoint.h"
#include "races/checkpoint_trigger.h"
#include "races/game_modes.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Quat;
using engine::Vec3;

races::RaceType RaceTypeOf(int level) {
    switch (races::ModeOfLevel(level)) {
        case races::gameModes::parkour:
            return races::RaceType::ParkourRace;
        case races::gameModes::AIRace:
            return races::RaceType::AIRace;
        default:
            return races::RaceType::CheckpointRace;
    }
}

Color ModeColor(int level) {
    switch (races::ModeOfLevel(level)) {
        case races::gameModes::parkour:
            return {0.2f, 0.85f, 0.3f, 1};
        case races::gameModes::AIRace:
            return {0.9f, 0.2f, 0.2f, 1};
        default:
            return {0.2f, 0.55f, 1.0f, 1};
    }
}

// Box meshes by size: the parts of every gate and emblem are the same few boxes, made once.
class BoxMeshes {
public:
    std::shared_ptr<engine::Mesh> Get(Vec3 size) {
        for (const auto& [made, mesh] : made_)
            if (made == size)
                return mesh;
        return made_.emplace_back(size, engine::MakeBox(size)).second;
    }

private:
    std::vector<std::pair<Vec3, std::shared_ptr<engine::Mesh>>> made_;
};

// A gate the rider rides through: a glowing arch of two posts and a half ring over the street.
// Every part is a thin solid bar, so neither a camera following the bike through the gate nor
// the bike ever sits inside anything, and nothing tints the view.
void AddGate(engine::World& world, BoxMeshes& boxes, GameObject& parent, Color color, float width) {
    auto glow = std::make_shared<engine::Material>(color);
    glow->emission = color * 0.9f;
    glow->lit = false;
    constexpr float kBar = 0.35f, kPostHeight = 3.5f;
    constexpr int kArcSegments = 12;
    const float radius = width / 2;
    auto post = boxes.Get({kBar, kPostHeight, kBar});
    for (float side : {-1.0f, 1.0f}) {
        GameObject& p = world.CreateObject("Post", &parent);
        p.transform().local_position = {side * radius, kPostHeight / 2, 0};
        p.AddComponent<engine::MeshRenderer>(post, glow).cast_shadows = false;
    }
    // Chords of the half ring, a little long so that their ends overlap into one curve.
    const float step = engine::kPi / kArcSegments;
    auto chord = boxes.Get({kBar, 2 * radius * std::sin(step / 2) + kBar, kBar});
    for (int i = 0; i < kArcSegments; ++i) {
        const float a = (i + 0.5f) * step;
        GameObject& segment = world.CreateObject("Arch", &parent);
        segment.transform().local_position = {radius * std::cos(a),
                                              kPostHeight + radius * std::sin(a), 0};
        segment.transform().local_rotation =
            Quat::FromToRotation(Vec3::Up(), {-std::sin(a), std::cos(a), 0});
        segment.AddComponent<engine::MeshRenderer>(chord, glow).cast_shadows = false;
    }
}

// A dashed wheel over a start gate that spins while a rider is near; the checkpoint stands it
// up on its own and spins it about its axle (local y), which a plain ring would not show.
GameObject& AddEmblem(engine::World& world, BoxMeshes& boxes, GameObject& parent, Color color) {
    constexpr int kDashes = 6;
    constexpr float kRadius = 1.4f, kHeight = 10;
    auto glow = std::make_shared<engine::Material>(color);
    glow->emission = color * 0.9f;
    glow->lit = false;
    GameObject& emblem = world.CreateObject("Emblem", &parent);
    emblem.transform().local_position = {0, kHeight, 0};
    auto dash = boxes.Get({0.5f, 0.2f, 1.1f});
    for (int i = 0; i < kDashes; ++i) {
        const float a = 2 * engine::kPi * static_cast<float>(i) / kDashes;
        GameObject& d = world.CreateObject("Dash", &emblem);
        d.transform().local_position = {kRadius * std::cos(a), 0, kRadius * std::sin(a)};
        d.transform().local_rotation = Quat::Euler(0, -a * engine::kRad2Deg, 0);
        d.AddComponent<engine::MeshRenderer>(dash, glow).cast_shadows = false;
    }
    return emblem;
}

// The trigger box of a checkpoint, `ahead` metres further along the gate's forward than the gate.
races::Checkpoint& AddTrigger(GameObject& o, Vec3 size, float ahead = 0) {
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.is_trigger = true;
    box.center = {0, size.y / 2, ahead};
    box.size = size;
    return o.AddComponent<races::Checkpoint>();
}

}  // namespace

std::vector<engine::Ref<GameObject>> BuildLevels(engine::World& world,
                                                 const std::vector<LevelLayout>& levels) {
    std::vector<engine::Ref<GameObject>> starts;
    GameObject& root = world.CreateObject("StartPositions");
    GameObject& courses = world.CreateObject("Courses");
    BoxMeshes boxes;
    for (const LevelLayout& l : levels) {
        GameObject& start = world.CreateObject("Start_" + races::LevelLabel(l.level), &root);
        start.transform().local_position = l.start;
        start.transform().local_rotation = Quat::Euler(0, l.yaw, 0);
        GameObject& trigger = world.CreateObject("StartTrigger", &start);
        AddGate(world, boxes, trigger, ModeColor(l.level), 9);
        const StartZone& zone = kStartZone;
        auto& cp = AddTrigger(trigger, {zone.width, zone.height, zone.behind + zone.ahead},
                              (zone.ahead - zone.behind) / 2);
        cp.use = races::uses::RaceStart;
        cp.race = RaceTypeOf(l.level);
        cp.checkpGraphics1 = AddEmblem(world, boxes, trigger, ModeColor(l.level));
        // The start zone is the emblem's proximity trigger too: a trigger of its own on the
        // road would be one more body the bike's physics steps meet.
        trigger.AddComponent<races::CheckpointTrigger>().theC = cp;
        cp.index = l.level;
        cp.raceName = l.race_name;
        cp.raceCompletionTime = l.time_limit;
        cp.time2Stars = l.time2Stars;
        cp.time3Stars = l.time3Stars;

        GameObject& course = world.CreateObject(l.course_name, &courses);
        cp.raceObj = course;
        for (size_t i = 0; i < l.checkpoints.size(); ++i) {
            bool finish = i + 1 == l.checkpoints.size();
            GameObject& point =
                world.CreateObject(finish ? "Finish" : "CP" + std::to_string(i + 1), &course);
            point.transform().local_position = l.checkpoints[i];
            Vec3 from = i == 0 ? l.start : l.checkpoints[i - 1];
            Vec3 dir = l.checkpoints[i] - from;
            point.transform().local_rotation =
                dir.LengthSquared() > 1e-4f ? Quat::LookRotation(dir) : Quat::Euler(0, l.yaw, 0);
            AddGate(world, boxes, point, finish ? Color{1, 0.85f, 0.1f, 1} : ModeColor(l.level),
                    12);
            cp.allCheckpoints.push_back(point);
            // An AI race counts its gates on the rider's route markers; only its finish is a
            // trigger, and it takes the course away when the rider reaches it.
            const bool ai_race = cp.race == races::RaceType::AIRace;
            if (ai_race && !finish)
                continue;
            auto& c = AddTrigger(point, {12, 4, 3});
            c.use = finish ? races::uses::RaceEnd : races::uses::Checkpoint;
            c.race = cp.race;
            c.index = l.level;
            // The finish hides its course.
            c.raceObj = course;
        }
        course.SetActive(false);
        starts.push_back(start);
    }
    return starts;
}

}  // namespace content
