// The route guide overlay: M switches it, it follows the network's shortest baked route, and
// it drops each way point as the bike reaches it.
#include "ai/zel_mesh_finder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/zel_mesh.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/world.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::GameObject;
using engine::Vec3;

struct FinderWorld {
    engine::World world;
    wheelie_test::ScriptedInput* input =
        &world.Provide(std::make_unique<wheelie_test::ScriptedInput>(world));
    GameObject& network = world.CreateObject("Network");
    ai::ZelMesh& mesh = network.AddComponent<ai::ZelMesh>();
    GameObject& bike = world.CreateObject("Bike");
    engine::LineRenderer& line = world.CreateObject("Line").AddComponent<engine::LineRenderer>();
    ai::ZelMesh_Finder& finder = bike.AddComponent<ai::ZelMesh_Finder>();

    FinderWorld() {
        for (int i = 0; i < 4; ++i) {
            GameObject& a =
                world.CreateObject(std::string(ai::kAgentPrefix) + std::to_string(i), &network);
            a.transform().SetLocalPosition({0, 0, 50.0f * static_cast<float>(i)});
            mesh.allAgents.push_back({&a, {}});
        }
        auto& baked = network.AddComponent<ai::ZelMesh_BakedData>();
        mesh.mmBD = &baked;
        // A long way round (0, 1, 3 far out) and the straight one (1, 2, 3).
        auto agent = [&](int i) { return mesh.allAgents[i]; };
        mesh.allAgents[0].me->transform().SetLocalPosition({300, 0, 0});
        baked.allRoutes.push_back({{agent(1), agent(0), agent(3)}, 600, "_1_0_3"});
        baked.allRoutes.push_back({{agent(1), agent(2), agent(3)}, 100, "_1_2_3"});
        finder.theMM = &mesh;
        finder.theLR = &line;
    }
    void PressM() {
        input->Queue([](engine::Input& in) { in.SetKey(engine::Key::kM, true); });
        Frame();
        input->Queue([](engine::Input& in) { in.SetKey(engine::Key::kM, false); });
        Frame();
    }
    void Frame() { world.Frame(1.0f / 60); }
};

TEST(ZelMeshFinder, GuidesAlongTheShortestBakedRouteAndEndsAtItsLastWayPoint) {
    FinderWorld w;
    w.bike.transform().SetLocalPosition({0, 0, 20});  // between way points 0 … 3 on the z line
    w.Frame();
    EXPECT_FALSE(w.line.enabled());

    w.PressM();
    ASSERT_TRUE(w.finder.findRoute);
    EXPECT_TRUE(w.line.enabled());
    ASSERT_EQ(w.line.positions.size(), 4u);  // the bike, then way points 1, 2, 3
    EXPECT_EQ(w.line.positions[0], (Vec3{0, 0, 20}));
    EXPECT_EQ(w.line.positions[2], (Vec3{0, 0, 100}));

    // Reaching way point 1, then 2, drops each; reaching the last switches the guide off.
    for (float z : {45.0f, 95.0f}) {
        w.bike.transform().SetLocalPosition({0, 0, z});
        w.Frame();
    }
    EXPECT_EQ(w.line.positions.size(), 2u);
    EXPECT_EQ(w.line.positions[1], (Vec3{0, 0, 150}));
    w.bike.transform().SetLocalPosition({0, 0, 145});
    w.Frame();
    EXPECT_FALSE(w.finder.findRoute);
    EXPECT_FALSE(w.line.enabled());

    // Switched on again it takes the route afresh; switched off it hides the line.
    w.PressM();
    EXPECT_TRUE(w.line.enabled());
    w.PressM();
    EXPECT_FALSE(w.line.enabled());
}

}  // namespace
