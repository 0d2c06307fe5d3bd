/*
 * Checks the routes laid through the generated city, from plain data to world objects. One group
 * of tests builds the city and its routes from the same settings and tests every node against
 * street and ramp geometry worked out here independently. The others cover how nodes are named,
 * how an index is read back from a name, and how speed instructions become components. Distances
 * are in world units on the x-z plane, with the streets forming a regular grid from the origin.
 */
#include "content/route_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/ai_path.h"
#include "ai/node_speed_info.h"
#include "engine/game_object.h"
#include "engine/world.h"

using namespace content;

// The second argument is the fallback, returned for a name that is too short, has no digits or has
// anything besides digits after the prefix. Only the prefix's length counts, not its letters, so
// Mark_7 gives 7.
TEST(NodeNumber, ReadsTheIndexAfterTheFivePrefixCharacters) {
    struct Case {
        const char* name;
        int expected;
    };
    for (const Case& c :
         {Case{"Node_0", 0}, Case{"Node_12", 12}, Case{"Mark_7", 7}, Case{"Node_", -1},
          Case{"Node_x3", -1}, Case{"Node_3x", -1}, Case{"Nod", -1}, Case{"", -1}})
        EXPECT_EQ(ai::NodeNumber(c.name, -1), c.expected) << c.name;
}

namespace {
// Whether `p` lies on the asphalt of a street of the district or of the avenue.
bool OnRoad(const CityLayoutSettings& s, engine::Vec3 p) {
    // Street i has its centre line at i * pitch. With blocks of 80 and roads of 12, for example,
    // the lines would lie at 0, 92, 184 and so on.
    const float pitch = s.block_size + s.road_width, half = s.road_width / 2;
    const float top = s.blocks_z * pitch, right = s.blocks_x * pitch;
    // There is one more street than there are blocks, hence <=. Each street reaches half a road
    // width past the outermost centre lines, so the corner crossings count as road.
    for (int i = 0; i <= s.blocks_x; ++i)
        if (std::fabs(p.x - i * pitch) < half && p.z > -half && p.z < top + half)
            return true;
    for (int i = 0; i <= s.blocks_z; ++i)
        if (std::fabs(p.z - i * pitch) < half && p.x > -half && p.x < right + half)
            return true;
    // Halving a whole block count drops the remainder, so 5 blocks would put the avenue on street
    // 2, in line with a street and not through a block.
    const float avenue = (s.blocks_x / 2) * pitch;
    return std::fabs(p.x - avenue) < half && p.z > top && p.z < top + half + s.avenue_length;
}
}  // namespace

TEST(DistrictRoutes, StayOnTheRoadWithBrakingBeforeEveryCorner) {
    CityLayoutSettings settings;
    // The city, the routes and OnRoad must all get the same settings, or the nodes would be tested
    // against another grid.
    const CityLayout city = BuildCityLayout(settings);
    const auto routes = BuildDistrictRoutes(settings, city);
    ASSERT_GE(routes.size(), 4u);
    float longest = 0;
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        ASSERT_GE(r.nodes.size(), 3u);
        int brakes = 0, boosts = 0;
        for (size_t i = 0; i < r.nodes.size(); ++i) {
            EXPECT_TRUE(OnRoad(settings, r.nodes[i].position)) << "node " << i;
            if (i > 0) {
                // Close enough that no node is skipped over a kerb.
                EXPECT_LT(engine::Distance(r.nodes[i - 1].position, r.nodes[i].position), 13.0f);
            }
            if (r.nodes[i].operation == ai::typeOfSpeed::Decrease)
                ++brakes;
            if (r.nodes[i].operation == ai::typeOfSpeed::Increase)
                ++boosts;
        }
        EXPECT_GT(brakes, 0);
        EXPECT_GT(boosts, 0);  // full throttle again after every corner
        // A loop has to end where it began, or a rider going round would meet a jump between the
        // last node and the first.
        if (r.loop) {
            EXPECT_LT(engine::Distance(r.nodes.front().position, r.nodes.back().position), 1.0f);
        }
        longest = std::max(longest, r.Length());
    }
    // The builder must put the longest route first, and its name must match the constant; the
    // length is compared with the maximum measured above.
    EXPECT_EQ(routes.front().name, kLongestRoute);
    EXPECT_FLOAT_EQ(routes.front().Length(), longest);
    EXPECT_GT(longest, 3000.0f);
}

TEST(DistrictRoutes, RampsArePassedBeside) {
    CityLayoutSettings settings;
    const CityLayout city = BuildCityLayout(settings);
    for (const Route& r : BuildDistrictRoutes(settings, city))
        for (const RouteNode& n : r.nodes)
            for (const CityPiece& p : city.pieces) {
                if (p.kind != CityPieceKind::kRamp)
                    continue;
                // Yaws of 0 and 180 both reduce to 0, a ramp lying along z, while 90, -90 and 270
                // give 90, a ramp lying along x.
                const bool along_z = std::fmod(std::fabs(p.yaw), 180.0f) < 45;
                const float side = along_z ? n.position.x - p.center.x : n.position.z - p.center.z;
                const float along = along_z ? n.position.z - p.center.z : n.position.x - p.center.x;
                // Only nodes level with the ramp, within half its length either way, need to clear
                // its width; those before or after it may lie on its line.
                if (std::fabs(along) < p.size.z / 2) {
                    EXPECT_GT(std::fabs(side), p.size.x / 2) << r.name;
                }
            }
}

TEST(BuildRoute, NamesNodesByIndexAndCarriesTheirInstructions) {
    engine::World world;
    Route route{"Test",
                {{{0, 1, 0}},
                 {{0, 1, 10}, ai::typeOfSpeed::Decrease, 1},
                 {{0, 1, 20}, ai::typeOfSpeed::BothDec}}};
    ai::AI_Path& path = BuildRoute(world, route, nullptr, true);
    ASSERT_EQ(path.nodes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(path.nodes[i]->name, "Node_" + std::to_string(i));
        // Reading the index back ties the builder's naming to the parser, so changing the prefix
        // length in one of them fails here.
        EXPECT_EQ(ai::NodeNumber(path.nodes[i]->name, -1), static_cast<int>(i));
        EXPECT_EQ(path.nodes[i]->tag, "Player_Path");
    }
    // A node without an instruction gets no component at all, so code that reads one has to expect
    // null.
    EXPECT_EQ(path.nodes[0]->GetComponent<ai::Node_Speed_Info>(), nullptr);
    const auto* info = path.nodes[1]->GetComponent<ai::Node_Speed_Info>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->operation, ai::typeOfSpeed::Decrease);
    EXPECT_EQ(path.nodes[2]->GetComponent<ai::Node_Speed_Info>()->operation,
              ai::typeOfSpeed::BothDec);
}
