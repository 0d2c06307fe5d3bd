#include "content/city_builder.h"

#include <gtest/gtest.h>

#include <vector>

#include "content/city_layout.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

using content::CityPieceKind;
using engine::Vec3;

// The camera never goes below the ground, so an underside resting on it is left out of the
// city's meshes; one in the air (a lamp head, a block on a roof) is seen from below and stays.
TEST(CityBuilder, LeavesOutOnlyTheUndersidesThatRestOnTheGround) {
    content::CityLayout city;
    const engine::Color grey{0.5f, 0.5f, 0.5f, 1};
    city.pieces = {
        {CityPieceKind::kGround, {0, -0.5f, 0}, {200, 1, 200}, 0, 0, grey},
        {CityPieceKind::kRoad, {0, 0.01f, 0}, {16, 0.02f, 120}, 0, 0, grey, false},
        {CityPieceKind::kKerb, {12, 0.075f, 0}, {8, 0.15f, 120}, 0, 0, grey},
        {CityPieceKind::kBuilding, {24, 8, 0}, {8, 16, 8}, 0, 0, grey},      // with shops
        {CityPieceKind::kBuilding, {24, 2, 20}, {8, 4, 8}, 0, 0, grey},      // without
        {CityPieceKind::kBuilding, {24, 14, 40}, {8, 8, 8}, 0, 0, grey},     // on a roof
        {CityPieceKind::kBuilding, {12, 3.15f, 60}, {6, 6, 6}, 0, 0, grey},  // on the pavement
        {CityPieceKind::kLampPost, {9, 3, 10}, {0.2f, 6, 0.2f}, 0, 0, grey},
        {CityPieceKind::kLampHead, {8, 6.1f, 10}, {1.4f, 0.2f, 0.4f}, 0, 0, grey, false},
        {CityPieceKind::kRoad, {0, 1.5f, 80}, {16, 0.4f, 40}, 0, -4, grey},  // sloped
    };
    city.center = {0, 0, 0};
    city.half_extents = {30, 0, 100};
    engine::World world;
    content::BuildCity(world, city, content::TimeOfDay::kDay);

    // Heights of the down-facing triangles' centres.
    std::vector<float> undersides;
    for (engine::MeshRenderer* r : world.FindAll<engine::MeshRenderer>()) {
        const engine::Transform& at = r->game_object().transform();
        const engine::Mesh& m = *r->mesh;
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const Vec3 a = at.TransformPoint(m.positions[m.indices[i]]),
                       b = at.TransformPoint(m.positions[m.indices[i + 1]]),
                       c = at.TransformPoint(m.positions[m.indices[i + 2]]);
            if (engine::Cross(b - a, c - a).Normalized().y < -0.5f)
                undersides.push_back((a.y + b.y + c.y) / 3);
        }
    }
    auto count_near = [&](float lo, float hi) {
        int n = 0;
        for (float y : undersides) n += y > lo && y < hi;
        return n;
    };
    // Road, kerb, building feet, the skyline and the walls over the shops: all hidden.
    EXPECT_EQ(count_near(-0.05f, 0.2f), 0);
    EXPECT_EQ(count_near(4.1f, 4.3f), 0);
    EXPECT_GT(count_near(5.9f, 6.1f), 0) << "the lamp head's underside";
    EXPECT_GT(count_near(9.9f, 10.1f), 0) << "the raised block's underside";
    EXPECT_GT(count_near(0.5f, 2.5f), 0) << "the sloped road's underside";
}
