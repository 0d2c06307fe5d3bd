// Procedural meshes are closed, face outwards and enclose the volume they should.

#include "engine/render/mesh_builders.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace engine;

// Signed volume by the divergence theorem: positive only when every face points outwards.
float SignedVolume(const Mesh& m) {
    // Summed in double, as many small terms of both signs would lose digits in a float.
    double v = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
             c = m.positions[m.indices[i + 2]];
        // Six times the signed volume of the tetrahedron between the triangle and the origin. On a
        // closed mesh the parts outside the shape cancel, so the position of the mesh does not
        // matter.
        v += Dot(a, Cross(b, c));
    }
    return static_cast<float>(v / 6);
}

// Each triangle's winding agrees with its vertex normals.
int MisorientedTriangles(const Mesh& m) {
    int bad = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        Vec3 face = Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // A triangle with almost no area has no usable direction, so it is skipped here.
        // CollapsedTriangles counts those whose corners coincide.
        if (face.LengthSquared() < 1e-12f)
            continue;
        if (Dot(face, m.normals[a] + m.normals[b] + m.normals[c]) <= 0)
            ++bad;
    }
    return bad;
}

// Triangles with two corners in one place, as a pole makes of a naive grid.
int CollapsedTriangles(const Mesh& m) {
    int collapsed = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
             c = m.positions[m.indices[i + 2]];
        // Squared lengths: 1e-10 means corners closer than 1e-5.
        if ((b - a).LengthSquared() < 1e-10f || (c - b).LengthSquared() < 1e-10f ||
            (a - c).LengthSquared() < 1e-10f)
            ++collapsed;
    }
    return collapsed;
}

struct BuilderCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    float volume;
    float tolerance;  // relative: round shapes are faceted
};

TEST(MeshBuilders, ClosedOutwardAndOfTheRightVolume) {
    // The foot is 2 by 1 and the upright 1 by 2, together 4; extruded by 0.5 that makes a volume
    // of 2.
    std::vector<Vec2> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};  // concave, area 4
    // Expected volumes come from the closed formulas. The capsule's height of 3 includes both
    // caps, leaving a cylinder of length 2 between two half spheres of radius 0.5. The ramp is
    // half its box: 2 * 1 * 4 / 2 = 4.
    const BuilderCase cases[] = {
        {"box",
         [] {
             return MakeBox({1, 2, 3});
         },
         6, 1e-4f},
        {"cylinder", [] { return MakeCylinder(0.5f, 2, 64); }, kPi * 0.25f * 2, 0.01f},
        {"sphere", [] { return MakeSphere(1, 64, 32); }, 4.0f / 3 * kPi, 0.01f},
        {"capsule", [] { return MakeCapsule(0.5f, 3, 64, 16); },
         kPi * 0.25f * 2 + 4.0f / 3 * kPi * 0.125f, 0.01f},
        {"torus", [] { return MakeTorus(2, 0.5f, 96, 48); }, 2 * kPi * kPi * 2 * 0.25f, 0.01f},
        {"ramp",
         [] {
             return MakeRamp({2, 1, 4});
         },
         4, 1e-4f},
        {"outline", [&] { return MakeExtrudedOutline(ell, 0.5f); }, 2, 1e-4f},
        {"outline reversed",
         [&] {
             // The same outline walked the other way round must still give outward faces, so
             // callers need not care about direction.
             return MakeExtrudedOutline({ell.rbegin(), ell.rend()}, 0.5f);
         },
         2, 1e-4f},
    };
    for (const BuilderCase& c : cases) {
        auto m = c.make();
        ASSERT_FALSE(m->indices.empty()) << c.name;
        EXPECT_EQ(m->normals.size(), m->positions.size()) << c.name;
        EXPECT_EQ(m->uvs.size(), m->positions.size()) << c.name;
        EXPECT_NEAR(SignedVolume(*m), c.volume, c.volume * c.tolerance) << c.name;
        EXPECT_EQ(MisorientedTriangles(*m), 0) << c.name;
        EXPECT_EQ(CollapsedTriangles(*m), 0) << c.name;
    }
}

TEST(MeshBuilders, PlaneFacesUpAndDegenerateOutlinesGiveNothing) {
    auto plane = MakePlane(4, 2, 3);
    // Three divisions along each side make 9 cells of two triangles.
    EXPECT_EQ(plane->triangle_count(), 18);
    EXPECT_EQ(MisorientedTriangles(*plane), 0);
    EXPECT_NEAR(plane->bounds().max.x - plane->bounds().min.x, 4, 1e-5f);
    EXPECT_TRUE(MakeExtrudedOutline({{0, 0}, {1, 1}})->indices.empty());
    EXPECT_TRUE(MakeExtrudedOutline({{0, 0}, {1, 1}, {2, 2}})->indices.empty()) << "collinear";
}

TEST(Mesh, AppendKeepsAMirroredCopyOutward) {
    Mesh merged;
    // A scale of -1 on one axis flips the winding. Unless Append turns the triangles back, the
    // volume would come out as -1.
    merged.Append(*MakeBox(), Mat4::TRS({5, 0, 0}, Quat::Identity(), {-1, 1, 1}));
    EXPECT_NEAR(SignedVolume(merged), 1, 1e-4f);
    EXPECT_EQ(MisorientedTriangles(merged), 0);
    EXPECT_NEAR(merged.bounds().Center().x, 5, 1e-5f);
}

}  // namespace
