#include "content/level_builder.h"

#include <gtest/gtest.h>

#include "content/level_layout.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using namespace content;

// A camera following the bike through a gate passes between its posts, below its arch: nothing
// of the gate may reach into that opening, and nothing of it may be see-through, or the camera
// sits inside it and the whole screen takes its colour.
TEST(LevelGates, EveryGateLeavesItsOpeningClearAndNothingSeeThrough) {
    engine::World world;
    std::vector<engine::Ref<engine::GameObject>> starts = BuildLevels(world, BuildLevelLayouts({}));
    ASSERT_EQ(starts.size(), 35u);
    int gates = 0;
    auto check = [&](engine::GameObject& gate, float width) {
        ++gates;
        // Between the posts with half a metre to spare, from the road to a camera's height.
        engine::Bounds opening;
        opening.Encapsulate({-width / 2 + 0.5f, 0, -0.5f});
        opening.Encapsulate({width / 2 - 0.5f, 3.5f, 0.5f});
        opening = opening.Transformed(gate.transform().LocalToWorld());
        for (engine::MeshRenderer* r : gate.GetComponentsInChildren<engine::MeshRenderer>(true)) {
            EXPECT_FALSE(r->material && r->material->blended())
                << gate.name << "/" << r->game_object().name;
            // Triangle by triangle: a gate is one mesh whose bounds span the opening.
            const engine::Transform& at = r->game_object().transform();
            const engine::Mesh& m = *r->mesh;
            int crossing = 0;
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                engine::Bounds triangle;
                for (size_t k = 0; k < 3; ++k)
                    triangle.Encapsulate(at.TransformPoint(m.positions[m.indices[i + k]]));
                crossing += triangle.Intersects(opening);
            }
            EXPECT_EQ(crossing, 0) << gate.name << "/" << r->game_object().name;
        }
    };
    for (auto& start : starts) {
        engine::GameObject* trigger = start->transform().GetChild(0);
        ASSERT_TRUE(trigger);
        check(*trigger, 9);
    }
    engine::GameObject* courses = world.Find("Courses");
    ASSERT_TRUE(courses);
    for (engine::GameObject* course : courses->transform().children())
        for (engine::GameObject* point : course->transform().children()) check(*point, 12);
    EXPECT_GT(gates, 200);
}
