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

// A box without its two faces across local y: those of the gate's bars sit inside a neighbour or
// on the ground, where nobody sees them.
std::shared_ptr<engine::Mesh> MakeBar(Vec3 size) {
    auto box = engine::MakeBox(size);
    std::vector<uint32_t> sides;
    for (size_t t = 0; t + 2 < box->indices.size(); t += 3) {
        const uint32_t a = box->indices[t];
        if (std::abs(box->normals[a].y) < 0.5f)
            sides.insert(sides.end(), {a, box->indices[t + 1], box->indices[t + 2]});
    }
    box->indices = std::move(sides);
    return box;
}

// One mesh per shape, made once: every gate of a width and every emblem are the same triangles.
class GateMeshes {
public:
    // A glowing arch of two posts and a half ring over the street, its bars merged into one
    // mesh so that a gate is a single draw. Every part is a thin solid bar, so neither a camera
    // following the bike through the gate nor the bike ever sits inside anything.
    std::shared_ptr<engine::Mesh> Gate(float width) {
        for (const auto& [made, mesh] : gates_)
            if (made == width)
                return mesh;
        constexpr float kBar = 0.35f, kPostHeight = 3.5f;
        constexpr int kArcSegments = 12;
        const float radius = width / 2;
        auto gate = std::make_shared<engine::Mesh>();
        auto post = MakeBar({kBar, kPostHeight, kBar});
        for (float side : {-1.0f, 1.0f})
            gate->Append(
                *post, engine::Mat4::TRS({side * radius, kPostHeight / 2, 0}, Quat{}, Vec3::One()));
        // Chords of the half ring, a little long so that their ends overlap into one curve.
        const float step = engine::kPi / kArcSegments;
        auto chord = MakeBar({kBar, 2 * radius * std::sin(step / 2) + kBar, kBar});
        for (int i = 0; i < kArcSegments; ++i) {
            const float a = (i + 0.5f) * step;
            gate->Append(
                *chord,
                engine::Mat4::TRS({radius * std::cos(a), kPostHeight + radius * std::sin(a), 0},
                                  Quat::FromToRotation(Vec3::Up(), {-std::sin(a), std::cos(a), 0}),
                                  Vec3::One()));
        }
        return gates_.emplace_back(width, gate).second;
    }

    // A dashed wheel; the checkpoint stands it up and spins it about its axle (local y), which
    // a plain ring would not show.
    std::shared_ptr<engine::Mesh> Emblem() {
        if (emblem_)
            return emblem_;
        constexpr int kDashes = 6;
        constexpr float kRadius = 1.4f;
        emblem_ = std::make_shared<engine::Mesh>();
        auto dash = engine::MakeBox({0.5f, 0.2f, 1.1f});
        for (int i = 0; i < kDashes; ++i) {
            const float a = 2 * engine::kPi * static_cast<float>(i) / kDashes;
            emblem_->Append(
                *dash, engine::Mat4::TRS({kRadius * std::cos(a), 0, kRadius * std::sin(a)},
                                         Quat::Euler(0, -a * engine::kRad2Deg, 0), Vec3::One()));
        }
        return emblem_;
    }

private:
    std::vector<std::pair<float, std::shared_ptr<engine::Mesh>>> gates_;
    std::shared_ptr<engine::Mesh> emblem_;
};

std::shared_ptr<engine::Material> Glow(Color color) {
    auto glow = std::make_shared<engine::Material>(color);
    glow->emission = color * 0.9f;
    glow->lit = false;
    return glow;
}

void AddGate(engine::World& world, GateMeshes& meshes, GameObject& parent, Color color,
             float width) {
    GameObject& gate = world.CreateObject("Arch", &parent);
    gate.AddComponent<engine::MeshRenderer>(meshes.Gate(width), Glow(color)).cast_shadows = false;
}

// A wheel over a start gate that spins while a rider is near.
GameObject& AddEmblem(engine::World& world, GateMeshes& meshes, GameObject& parent, Color color) {
    constexpr float kHeight = 10;
    GameObject& emblem = world.CreateObject("Emblem", &parent);
    emblem.transform().SetLocalPosition({0, kHeight, 0});
    emblem.AddComponent<engine::MeshRenderer>(meshes.Emblem(), Glow(color)).cast_shadows = false;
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
    GateMeshes meshes;
    for (const LevelLayout& l : levels) {
        GameObject& start = world.CreateObject("Start_" + races::LevelLabel(l.level), &root);
        start.transform().SetLocalPosition(l.start);
        start.transform().SetLocalRotation(Quat::Euler(0, l.yaw, 0));
        GameObject& trigger = world.CreateObject("StartTrigger", &start);
        AddGate(world, meshes, trigger, ModeColor(l.level), 9);
        const StartZone& zone = kStartZone;
        auto& cp = AddTrigger(trigger, {zone.width, zone.height, zone.behind + zone.ahead},
                              (zone.ahead - zone.behind) / 2);
        cp.use = races::uses::RaceStart;
        cp.race = RaceTypeOf(l.level);
        cp.checkpGraphics1 = AddEmblem(world, meshes, trigger, ModeColor(l.level));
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
            point.transform().SetLocalPosition(l.checkpoints[i]);
            Vec3 from = i == 0 ? l.start : l.checkpoints[i - 1];
            Vec3 dir = l.checkpoints[i] - from;
            point.transform().SetLocalRotation(
                dir.LengthSquared() > 1e-4f ? Quat::LookRotation(dir) : Quat::Euler(0, l.yaw, 0));
            AddGate(world, meshes, point, finish ? Color{1, 0.85f, 0.1f, 1} : ModeColor(l.level),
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
