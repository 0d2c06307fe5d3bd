#include "content/level_builder.h"

#include <memory>

#include "engine/collider.h"
#include "engine/material.h"
#include "engine/mesh_builders.h"
#include "engine/mesh_renderer.h"
#include "engine/world.h"
#include "races/checkpoint.h"
#include "races/game_modes.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Quat;
using engine::Vec3;

races::RaceType RaceTypeOf(int level) {
    switch (races::ModeOfLevel(level)) {
        case races::gameModes::parkour: return races::RaceType::ParkourRace;
        case races::gameModes::AIRace: return races::RaceType::AIRace;
        default: return races::RaceType::CheckpointRace;
    }
}

Color ModeColor(int level) {
    switch (races::ModeOfLevel(level)) {
        case races::gameModes::parkour: return {0.2f, 0.85f, 0.3f, 0.55f};
        case races::gameModes::AIRace: return {0.9f, 0.2f, 0.2f, 0.55f};
        default: return {0.2f, 0.55f, 1.0f, 0.55f};
    }
}

// A gate the rider rides through: two posts and a glowing beam.
void AddGate(engine::World& world, GameObject& parent, Color color, float width) {
    auto solid = std::make_shared<engine::Material>(Color{color.r, color.g, color.b, 1});
    solid->emission = Color{color.r, color.g, color.b, 1} * 0.5f;
    auto glow = std::make_shared<engine::Material>(color);
    glow->blend = engine::BlendMode::kTransparent;
    glow->lit = false;
    auto post = engine::MakeBox({0.3f, 4, 0.3f});
    for (float side : {-1.0f, 1.0f}) {
        GameObject& p = world.CreateObject("Post", &parent);
        p.transform().local_position = {side * width / 2, 2, 0};
        p.AddComponent<engine::MeshRenderer>(post, solid);
    }
    GameObject& beam = world.CreateObject("Banner", &parent);
    beam.transform().local_position = {0, 4, 0};
    beam.AddComponent<engine::MeshRenderer>(engine::MakeBox({width, 0.5f, 0.2f}), solid);
    GameObject& veil = world.CreateObject("Veil", &parent);
    veil.transform().local_position = {0, 2, 0};
    auto& r = veil.AddComponent<engine::MeshRenderer>(engine::MakeBox({width, 4, 0.05f}), glow);
    r.cast_shadows = false;
}

races::Checkpoint& AddTrigger(GameObject& o, Vec3 size) {
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.is_trigger = true;
    box.center = {0, size.y / 2, 0};
    box.size = size;
    return o.AddComponent<races::Checkpoint>();
}

}  // namespace

std::vector<engine::Ref<GameObject>> BuildLevels(engine::World& world, const std::vector<LevelLayout>& levels) {
    std::vector<engine::Ref<GameObject>> starts;
    GameObject& root = world.CreateObject("StartPositions");
    GameObject& courses = world.CreateObject("Courses");
    for (const LevelLayout& l : levels) {
        GameObject& start = world.CreateObject("Start_" + races::LevelLabel(l.level), &root);
        start.transform().local_position = l.start;
        start.transform().local_rotation = Quat::Euler(0, l.yaw, 0);
        GameObject& trigger = world.CreateObject("StartTrigger", &start);
        AddGate(world, trigger, ModeColor(l.level), 9);
        auto& cp = AddTrigger(trigger, {9, 4, 3});
        cp.use = races::uses::RaceStart;
        cp.race = RaceTypeOf(l.level);
        cp.index = l.level;
        cp.raceName = l.race_name;
        cp.raceCompletionTime = l.time_limit;
        cp.time2Stars = l.time2Stars;
        cp.time3Stars = l.time3Stars;

        GameObject& course = world.CreateObject(l.course_name, &courses);
        cp.raceObj = course;
        for (size_t i = 0; i < l.checkpoints.size(); ++i) {
            bool finish = i + 1 == l.checkpoints.size();
            GameObject& point = world.CreateObject(finish ? "Finish" : "CP" + std::to_string(i + 1), &course);
            point.transform().local_position = l.checkpoints[i];
            Vec3 from = i == 0 ? l.start : l.checkpoints[i - 1];
            Vec3 dir = l.checkpoints[i] - from;
            if (dir.LengthSquared() > 1e-4f) point.transform().local_rotation = Quat::LookRotation(dir);
            AddGate(world, point, finish ? Color{1, 0.85f, 0.1f, 0.55f} : ModeColor(l.level), 12);
            auto& c = AddTrigger(point, {12, 4, 3});
            c.use = finish ? races::uses::RaceEnd : races::uses::Checkpoint;
            c.race = cp.race;
            c.index = l.level;
            cp.allCheckpoints.push_back(point);
        }
        course.SetActive(false);
        starts.push_back(start);
    }
    return starts;
}

}  // namespace content
