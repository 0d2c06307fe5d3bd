// The district's route network: where its way points stand, and the network it bakes on real
// Bullet physics among the district's buildings.
#include "content/route_network_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <queue>
#include <vector>

#include "ai/zel_mesh.h"
#include "content/city_builder.h"
#include "content/city_layout.h"
#include "engine/bullet/bullet_physics.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace {

using content::CityPiece;
using content::CityPieceKind;
using engine::Vec3;

// Whether `p` (on the ground) lies inside the footprint of `piece`, grown by `margin`.
bool InFootprint(Vec3 p, const CityPiece& piece, float margin) {
    // Undoing the yaw turns the point into the piece's own axes, so a turned building can be
    // tested as a plain box about its centre. Only x and z count afterwards, so height plays no
    // part.
    const Vec3 local = engine::Quat::Euler(0, piece.yaw, 0).Inverse() * (p - piece.center);
    // The margin goes on each side, so it widens the footprint by twice its value. A size of 10
    // with margin 0 takes in 4.9 from the centre but not 5, and a negative margin shrinks the
    // footprint.
    return std::abs(local.x) < piece.size.x / 2 + margin &&
           std::abs(local.z) < piece.size.z / 2 + margin;
}

TEST(RouteNetwork, WayPointsStandOnTheStreetsAtEveryJunctionAndOffTheRamps) {
    const content::CityLayoutSettings s;
    const content::CityLayout city = content::BuildCityLayout(s);
    const content::WayPointSettings ws;
    const auto points = content::StreetWayPoints(city, ws);
    // Neighbouring junctions stand one block and one road apart, so junction x = 2 is expected at
    // 2 * pitch.
    const float pitch = s.block_size + s.road_width;
    // A row of n blocks has a street on both of its outer sides as well, hence n + 1 junctions
    // along each axis.
    const size_t junctions = (s.blocks_x + 1) * (s.blocks_z + 1);
    // Junctions alone are not enough: there must be points between them too. It is an ASSERT
    // because the loop below indexes the list up to this count.
    ASSERT_GT(points.size(), junctions);
    for (int z = 0; z <= s.blocks_z; ++z)
        for (int x = 0; x <= s.blocks_x; ++x) {
            // The junctions come first in the list, row by row along x. With 3 blocks in x,
            // junction x = 1, z = 2 is at index 2 * 4 + 1 = 9.
            const auto& p = points[z * (s.blocks_x + 1) + x];
            EXPECT_TRUE(p.junction);
            EXPECT_NEAR((p.position - Vec3{x * pitch, ws.height, z * pitch}).Length(), 0, 1e-3);
        }
    for (const auto& p : points) {
        const Vec3 ground{p.position.x, 0, p.position.z};
        EXPECT_TRUE(std::any_of(city.pieces.begin(), city.pieces.end(),
                                [&](const CityPiece& c) {
                                    return c.kind == CityPieceKind::kRoad &&
                                           InFootprint(ground, c, 0);
                                }))
            << "off the streets at " << p.position.x << ", " << p.position.z;
        for (const CityPiece& c : city.pieces)
            if (c.kind == CityPieceKind::kRamp) {
                // The margin keeps the points clear of the ground beside a ramp as well as the
                // ramp itself.
                EXPECT_FALSE(InFootprint(ground, c, ws.ramp_margin))
                    << "on a ramp at " << p.position.x << ", " << p.position.z;
            }
    }
}

// Whether the segment a–b on the ground crosses the footprint of `piece`.
bool Crosses(Vec3 a, Vec3 b, const CityPiece& piece) {
    // The segment is looked at in 201 places, both ends included, so one 100 long is tested every
    // 0.5. The footprint is shrunk by 0.05 on each side so that a segment running along a wall or
    // touching its edge does not count as crossing.
    constexpr int kSamples = 200;
    for (int i = 0; i <= kSamples; ++i)
        if (InFootprint(a + (b - a) * (static_cast<float>(i) / kSamples), piece, -0.05f))
            return true;
    return false;
}

TEST(RouteNetwork, TheDistrictBakesOneConnectedNetworkThatSeesOnlyAlongItsStreets) {
    engine::World world;
    world.Provide<engine::PhysicsWorld>(engine::CreateBulletPhysics(world));
    const content::CityLayout city = content::BuildCityLayout();
    ai::ZelMesh* mesh = nullptr;
    {
        // The city and its network are built in one batch, which closes with this scope, before
        // the first frame runs.
        engine::World::BuildBatch batch(world);
        content::BuildCity(world, city);
        mesh = &content::BuildRouteNetwork(world, "District", city);
    }
    // This single frame must finish the bake, because everything below reads its result.
    world.Frame(1.0f / 60);
    const auto& agents = mesh->allAgents;
    ASSERT_EQ(agents.size(), content::StreetWayPoints(city).size());
    // The component that does the bake is gone from the mesh's object afterwards.
    EXPECT_FALSE(mesh->game_object().GetComponent<content::ZelMeshBake>());
    // The object list can hold empty entries, so `o` is tested before its name is read.
    for (const auto& o : world.objects())
        if (o && o->name == "Sight Wall") {
            EXPECT_FALSE(o->active_in_hierarchy());
        }
    // Neighbours are references to game objects while the search below works on indexes; -1 means
    // the object is not one of the agents.
    auto index_of = [&](const engine::GameObject* o) {
        for (size_t i = 0; i < agents.size(); ++i)
            if (agents[i].me.get() == o)
                return static_cast<int>(i);
        return -1;
    };

    // A breadth-first search from agent 0. An agent is marked when it is queued, not when it is
    // taken out, so it enters the queue at most once.
    std::vector<bool> reached(agents.size(), false);
    std::queue<int> open;
    open.push(0);
    reached[0] = true;
    for (size_t i = 0; i < agents.size(); ++i) {
        // Every box is out of the physics world once the network is baked.
        EXPECT_FALSE(agents[i].me->GetComponent<engine::BoxCollider>()->enabled());
        const Vec3 a = agents[i].me->transform().position();
        for (const auto& n : agents[i].neighbours)
            for (const CityPiece& c : city.pieces)
                if (c.kind == CityPieceKind::kBuilding || c.kind == CityPieceKind::kKerb) {
                    // A neighbour is an agent this one can see, so the straight line between them
                    // must miss buildings and kerbs.
                    ASSERT_FALSE(Crosses(a, n->transform().position(), c))
                        << agents[i].me->name << " sees " << n->name << " off the streets";
                }
    }
    while (!open.empty()) {
        const int i = open.front();
        open.pop();
        // Links are followed only from an agent to its own neighbours, so the search shows that
        // each agent can be reached from agent 0.
        for (const auto& n : agents[i].neighbours)
            if (int j = index_of(n.get()); j >= 0 && !reached[j]) {
                reached[j] = true;
                open.push(j);
            }
    }
    for (size_t i = 0; i < agents.size(); ++i)
        EXPECT_TRUE(reached[i]) << agents[i].me->name << " cannot be reached";

    // Every baked route runs from agent 6 to agent 7 over neighbours.
    ASSERT_TRUE(mesh->mmBD);
    // Without this, an empty list of routes would pass the loop below unchecked.
    ASSERT_FALSE(mesh->mmBD->allRoutes.empty());
    for (const auto& route : mesh->mmBD->allRoutes) {
        ASSERT_GE(route.nodes.size(), 2u);
        EXPECT_EQ(route.nodes.front().me.get(), agents[6].me.get()) << route.routeCode;
        EXPECT_EQ(route.nodes.back().me.get(), agents[7].me.get()) << route.routeCode;
        for (size_t k = 1; k < route.nodes.size(); ++k) {
            // The neighbours are read from the route's own node, so this also checks what the
            // route recorded for it.
            const auto& seen = route.nodes[k - 1].neighbours;
            EXPECT_TRUE(
                std::any_of(seen.begin(), seen.end(),
                            [&](const auto& n) { return n.get() == route.nodes[k].me.get(); }))
                << route.routeCode << " jumps at " << k;
        }
    }
}

}  // namespace
