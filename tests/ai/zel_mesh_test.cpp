// The route network: the nearest way point, agent codes and buds, neighbours found by real
// Bullet rays, the route search on small hand-made graphs, and bakes kept between runs.
#include "ai/zel_mesh.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/bullet/bullet_physics.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "tests/engine/temp_folder.h"

namespace {

using ai::ZelMesh;
using engine::GameObject;
using engine::Vec3;

constexpr int kMeshLayer = 12;

struct MeshWorld {
    engine::World world;
    GameObject& root;
    ZelMesh& mesh;

    MeshWorld() : root(world.CreateObject("Network")), mesh(root.AddComponent<ZelMesh>()) {
        world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
        world.layers().SetName(kMeshLayer, std::string(ai::kZelMeshLayerName));
        mesh.rayCollisionLayers = engine::MaskOf(kMeshLayer) | engine::MaskOf(0);
    }
    // Agents named as the network names them, at `points`, in child order.
    void Agents(const std::vector<Vec3>& points) {
        for (size_t i = 0; i < points.size(); ++i) {
            GameObject& a =
                world.CreateObject(std::string(ai::kAgentPrefix) + std::to_string(i), &root);
            a.transform().SetLocalPosition(points[i]);
            mesh.allAgents.push_back({&a, {}});
        }
    }
    // Hand-made sight: neighbours[i] lists agent i's neighbours, nearest first.
    void Sight(const std::vector<std::vector<int>>& neighbours) {
        for (size_t i = 0; i < neighbours.size(); ++i)
            for (int n : neighbours[i])
                mesh.allAgents[i].neighbours.push_back(mesh.allAgents[n].me);
    }
    std::vector<int> NeighboursOf(int i) const {
        std::vector<int> out;
        for (const auto& n : mesh.allAgents[i].neighbours)
            for (size_t j = 0; j < mesh.allAgents.size(); ++j)
                if (mesh.allAgents[j].me.get() == n.get())
                    out.push_back(static_cast<int>(j));
        return out;
    }
    std::vector<std::string> SearchCodes(int from, int to) {
        mesh.mmBD = &root.AddComponent<ai::ZelMesh_BakedData>();
        mesh.FindRouteBetween(mesh.allAgents[from], mesh.allAgents[to]);
        std::vector<std::string> codes;
        for (const auto& r : mesh.mmBD->allRoutes) codes.push_back(r.routeCode);
        return codes;
    }
};

TEST(ZelMesh, NearestWayPointTakesTheEarlierOnTiesAndNothingBeyondReach) {
    MeshWorld w;
    w.Agents({{10, 0, 0}, {-10, 0, 0}, {0, 0, 30}});
    w.Sight({{2}, {}, {0}});
    EXPECT_EQ(w.mesh.FindClosestTransform({0, 0, 0}), &w.mesh.allAgents[0].me->transform());
    EXPECT_EQ(w.mesh.FindClosestTransform({-9, 0, 1}), &w.mesh.allAgents[1].me->transform());
    auto point = w.mesh.FindClosestPoint({1, 0, 25});
    ASSERT_TRUE(point);
    EXPECT_EQ(point->me.get(), w.mesh.allAgents[2].me.get());
    ASSERT_EQ(point->neighbours.size(), 1u);
    EXPECT_EQ(point->neighbours[0].get(), w.mesh.allAgents[0].me.get());

    engine::LogCapture log;
    EXPECT_EQ(w.mesh.FindClosestTransform({1010, 0, 0}), nullptr);  // exactly 1000 m away
    EXPECT_FALSE(w.mesh.FindClosestPoint({0, 0, 5000}));
    EXPECT_EQ(log.CountContaining("Can not find any closest point! Make sure you have generated "
                                  "Zel Mesh!"),
              2);
}

TEST(ZelMesh, CodesAndBudsNameTheirAgents) {
    MeshWorld w;
    std::vector<Vec3> points(13);
    w.Agents(points);
    EXPECT_EQ(ZelMesh::GetAgentCode(w.mesh.allAgents[3]), "_3");
    EXPECT_EQ(ZelMesh::GetAgentCode(w.mesh.allAgents[12]), "12");

    struct Case {
        const char* bud;
        std::vector<std::pair<int, int>> agent_and_index;
    };
    const Case cases[] = {
        {"_3_5", {{3, 1}, {5, 2}}},
        // Two digits name agents 10 and above; only "_" pairs count in the index.
        {"_312_0", {{3, 1}, {12, 1}, {0, 2}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        auto buds = w.mesh.GenerateBudData(c.bud);
        ASSERT_EQ(buds.size(), c.agent_and_index.size()) << c.bud;
        for (size_t i = 0; i < buds.size(); ++i) {
            EXPECT_EQ(buds[i].agent.me.get(), w.mesh.allAgents[c.agent_and_index[i].first].me.get())
                << c.bud;
            EXPECT_EQ(buds[i].index, c.agent_and_index[i].second) << c.bud;
        }
    }
}

TEST(ZelMesh, GenerateFindsNeighboursByRealSightNearestFirst) {
    MeshWorld w;
    // An L of way points with a wall in its corner; agent 0 sees past neither the wall nor
    // agent 1 standing between it and agent 2.
    for (Vec3 p : {Vec3{0, 1, 0}, Vec3{20, 1, 0}, Vec3{40, 1, 0}, Vec3{0, 1, 20}})
        w.world.CreateObject("Point", &w.root).transform().SetLocalPosition(p);
    GameObject& wall = w.world.CreateObject("Wall");
    wall.transform().SetLocalPosition({10, 1, 10});
    wall.AddComponent<engine::BoxCollider>().size = {6, 4, 6};

    engine::LogCapture log;
    w.mesh.Generate();
    ASSERT_EQ(w.mesh.allAgents.size(), 4u);
    EXPECT_EQ(w.mesh.allAgents[3].me->name, "ZelMesh_Agent_3");
    EXPECT_EQ(w.mesh.allAgents[3].me->layer, kMeshLayer);
    EXPECT_FALSE(w.world.layers().Collides(kMeshLayer, 0));
    EXPECT_EQ(w.NeighboursOf(0), (std::vector<int>{1, 3}));  // equally far: child order
    EXPECT_EQ(w.NeighboursOf(1), (std::vector<int>{0, 2}));
    EXPECT_EQ(w.NeighboursOf(2), (std::vector<int>{1, 3}));
    EXPECT_EQ(w.NeighboursOf(3), (std::vector<int>{0, 2}));
    // Too few agents for the route from agent 6 to agent 7: none is baked, nothing fails.
    ASSERT_TRUE(w.mesh.mmBD);
    EXPECT_TRUE(w.mesh.mmBD->allRoutes.empty());
    EXPECT_GE(log.errors(), 1);
}

TEST(ZelMesh, GenerateSeesEveryBoxWhoseNearFaceIsWithinTheRaysReach) {
    MeshWorld w;
    // Agent 1's centre is past the 200 m reach but its face is not; agent 2's face is past it;
    // agent 3 is farther still, yet its scaled-up box reaches back into range. A wall behind
    // agent 1 changes nothing: only the nearest hit counts.
    struct Point {
        Vec3 position;
        float scale;
    };
    for (Point p : {Point{{0, 1, 0}, 1}, Point{{200.3f, 1, 0}, 1}, Point{{0, 1, 200.8f}, 1},
                    Point{{0, 1, -205}, 12}}) {
        GameObject& a = w.world.CreateObject("Point", &w.root);
        a.transform().SetLocalPosition(p.position);
        a.transform().SetLocalScale(Vec3::One() * p.scale);
    }
    GameObject& wall = w.world.CreateObject("Wall");
    wall.transform().SetLocalPosition({203, 1, 0});
    wall.AddComponent<engine::BoxCollider>().size = {1, 4, 4};

    engine::LogCapture log;
    w.mesh.Generate();
    EXPECT_EQ(w.NeighboursOf(0), (std::vector<int>{1, 3}));
    EXPECT_EQ(w.NeighboursOf(1), (std::vector<int>{0}));
    EXPECT_TRUE(w.NeighboursOf(2).empty());
    EXPECT_TRUE(w.NeighboursOf(3).empty());  // agent 0's own box is small and out of reach
}

TEST(ZelMesh, GenerateWithoutItsLayerBuildsNothing) {
    engine::World world;
    GameObject& root = world.CreateObject("Network");
    auto& mesh = root.AddComponent<ZelMesh>();
    world.CreateObject("Point", &root);
    engine::LogCapture log;
    mesh.Generate();
    EXPECT_TRUE(log.Contains("Please create layer ZelMeshLayer in layers"));
    EXPECT_TRUE(mesh.allAgents.empty());
    EXPECT_FALSE(mesh.mmBD);
}

TEST(ZelMesh, RouteSearchBakesTheGreedyWalkThenEveryBud) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> sight;
        std::vector<std::string> routes;  // from agent 0 to the last agent
    };
    const Case cases[] = {
        {"start sees the target", {{1}, {0}}, {"_0_1"}},
        {"one chain, no side branch", {{1}, {0, 2}, {1, 3}, {2}}, {"_0_1_2_3"}},
        // The nearer branch first, then the bud left at the start.
        {"two ways round", {{1, 2}, {0, 3}, {0, 3}, {1, 2}}, {"_0_1_3", "_0_2_3"}},
        // The walk backs off a dead end past its first agent: the search ends with nothing.
        {"dead end first", {{1, 2}, {0}, {0, 3}, {2}}, {}},
        // The bud's walk backs off a dead end onto an agent of the first pass: what it then
        // reaches is no walk over neighbours (3 does not see 1) and is not kept.
        {"dead end in a bud", {{1, 2}, {0, 4}, {0, 3}, {2}, {1}}, {"_0_1_4"}},
        // No neighbour at the start: the search ends instead of going round for ever.
        {"isolated start", {{}, {}}, {}},
    };
    for (const Case& c : cases) {
        MeshWorld w;
        std::vector<Vec3> points;
        for (size_t i = 0; i < c.sight.size(); ++i)
            points.push_back({10.0f * static_cast<float>(i), 0, 0});
        w.Agents(points);
        w.Sight(c.sight);
        EXPECT_EQ(w.SearchCodes(0, static_cast<int>(c.sight.size()) - 1), c.routes) << c.name;
        EXPECT_TRUE(w.mesh.lastLoopBudData.empty()) << c.name;
    }
}

TEST(ZelMesh, RouteRecordsItsAgentsAndStraightLineLength) {
    MeshWorld w;
    w.Agents({{0, 0, 0}, {30, 0, 0}, {30, 0, 40}});
    w.Sight({{1}, {0, 2}, {1}});
    ASSERT_EQ(w.SearchCodes(0, 2), (std::vector<std::string>{"_0_1_2"}));
    const auto& route = w.mesh.mmBD->allRoutes[0];
    EXPECT_FLOAT_EQ(route.routeDistance, 70);
    ASSERT_EQ(route.nodes.size(), 3u);
    EXPECT_EQ(route.nodes[1].me.get(), w.mesh.allAgents[1].me.get());
    EXPECT_EQ(route.nodes[1].neighbours.size(), 2u);

    // Without the baked-data component the route is found but not kept.
    w.mesh.mmBD = nullptr;
    engine::LogCapture log;
    w.mesh.FindRouteBetween(w.mesh.allAgents[0], w.mesh.allAgents[2]);
    EXPECT_TRUE(log.Contains("Can not find any baked data!"));
    w.mesh.RemoveBakedData();
    EXPECT_TRUE(w.mesh.mmBD->allRoutes.empty());
}

// What a bake found: every agent's neighbours, then the routes' codes and lengths.
struct Bake {
    std::vector<std::vector<int>> sight;
    std::vector<std::string> codes;
    std::vector<float> lengths;
    bool operator==(const Bake&) const = default;
};

// A three-by-three grid of way points 20 m apart, with a wall standing at `wall`, baked with
// the cache in `folder` (none when empty).
Bake BakeGrid(const std::string& folder, Vec3 wall) {
    MeshWorld w;
    for (int i = 0; i < 9; ++i)
        w.world.CreateObject("Point", &w.root)
            .transform()
            .SetLocalPosition(
                {20.0f * static_cast<float>(i % 3), 1, 20.0f * static_cast<float>(i / 3)});
    GameObject& block = w.world.CreateObject("Wall");
    block.transform().SetLocalPosition(wall);
    block.AddComponent<engine::BoxCollider>().size = {4, 4, 4};
    w.mesh.Generate(folder);
    Bake bake;
    for (size_t i = 0; i < w.mesh.allAgents.size(); ++i)
        bake.sight.push_back(w.NeighboursOf(static_cast<int>(i)));
    for (const auto& route : w.mesh.mmBD->allRoutes) {
        bake.codes.push_back(route.routeCode);
        bake.lengths.push_back(route.routeDistance);
    }
    return bake;
}

TEST(ZelMesh, AKeptBakeIsReadBackUntilWhatItSawChanges) {
    test::TempFolder temp;
    const std::string folder = temp.str() + "/routes";
    const Vec3 corner{30, 1, 30}, middle{10, 1, 10};
    const Bake fresh = BakeGrid("", corner);
    ASSERT_FALSE(fresh.codes.empty());
    EXPECT_EQ(BakeGrid(folder, corner), fresh);
    const auto files = test::FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    const ino_t kept = test::InodeOf(files[0]);

    // Read, not baked again: the file is left as it was.
    EXPECT_EQ(BakeGrid(folder, corner), fresh);
    EXPECT_EQ(test::InodeOf(files[0]), kept);

    // A wall moved between the way points is other geometry: baked anew, beside the first.
    const Bake moved = BakeGrid(folder, middle);
    EXPECT_EQ(moved, BakeGrid("", middle));
    EXPECT_NE(moved.sight, fresh.sight);
    EXPECT_EQ(test::FilesIn(folder).size(), 2u);
}

TEST(ZelMesh, ADamagedKeptBakeIsBakedAgainAndReplaced) {
    test::TempFolder temp;
    const std::string folder = temp.str() + "/routes";
    const Vec3 wall{30, 1, 30};
    const Bake fresh = BakeGrid(folder, wall);
    const auto path = test::FilesIn(folder).at(0);
    const std::string good = test::ReadBytes(path);
    std::string flipped = good;
    flipped[good.size() - 3] ^= 0x10;
    for (const std::string& damaged : {good.substr(0, good.size() / 2), flipped, std::string()}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_EQ(BakeGrid(folder, wall), fresh);
        EXPECT_EQ(test::ReadBytes(path), good) << "the file was not replaced";
    }
    // A folder that cannot be made only costs the bake.
    std::ofstream(temp.str() + "/taken") << "a file where the folder would be";
    EXPECT_EQ(BakeGrid(temp.str() + "/taken/routes", wall), fresh);
}

}  // namespace
