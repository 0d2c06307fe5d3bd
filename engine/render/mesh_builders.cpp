/*
 * Builds box, cylinder, sphere, capsule, torus, ramp, plane and extruded-outline meshes from a few
 * shared helpers. Normals decide which side is out: the builders set them with the vertices, and
 * OrientToNormals, run last on the filled mesh, flips the triangles that disagree and marks the
 * mesh dirty. Round shapes and the plane hand AddGrid a function from (u, v) to position and
 * normal. TriangulatePolygon works on bare 2D points and supplies the extrusion's two flat faces.
 */
#include "engine/render/mesh_builders.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

uint32_t AddVertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<uint32_t>(m.positions.size() - 1);
}

/// Quad a-b-c-d with one normal; uvs a (0,1), b (1,1), c (1,0), d (0,0): a is bottom-left.
void AddQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    uint32_t i = AddVertex(m, a, n, {0, 1});
    AddVertex(m, b, n, {1, 1});
    AddVertex(m, c, n, {1, 0});
    AddVertex(m, d, n, {0, 0});
    m.indices.insert(m.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
}

// Builders write triangles in whatever order is handy; this turns each so its front faces the
// way its vertex normals point.
void OrientToNormals(Mesh& m) {
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        Vec3 face = Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // A negative dot product means the face looks away from its vertices' summed normals;
        // swapping two corners reverses it.
        if (Dot(face, n) < 0)
            std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
    m.MarkDirty();
}

// Grid of (segments + 1) × (rows + 1) vertices from `at(u, v)`, quads between neighbours.
template <class Fn>
void AddGrid(Mesh& m, int segments, int rows, Fn at) {
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    // The extra column gives round shapes a seam: it repeats the first column's positions with u =
    // 1 instead of 0, so the texture does not run backwards across the last quad. Both counts must
    // be at least 1, as u and v divide by them.
    for (int r = 0; r <= rows; ++r)
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / segments, v = static_cast<float>(r) / rows;
            Vec3 p, n;
            at(u, v, p, n);
            AddVertex(m, p, n, {u, v});
        }
    uint32_t stride = static_cast<uint32_t>(segments + 1);
    auto add = [&m](uint32_t a, uint32_t b, uint32_t c) {
        // A pole squeezes one triangle of each quad to nothing; it would only cost vertex work.
        const Vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
        // Squared lengths, so 1e-8 means an edge under a ten-thousandth of the longest. A ratio
        // works at any mesh size, and tolerates sin(pi) not being quite 0 in floats. The vertices
        // stay, so later indices still hold.
        const float e[] = {(pb - pa).LengthSquared(), (pc - pb).LengthSquared(),
                           (pa - pc).LengthSquared()};
        if (*std::min_element(e, e + 3) < 1e-8f * *std::max_element(e, e + 3))
            return;
        m.indices.insert(m.indices.end(), {a, b, c});
    };
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            // With 2 segments the stride is 3, so row 1, column 0 of a first grid has i = 3 and
            // yields 3, 4, 7 and 3, 7, 6.
            uint32_t i = base + r * stride + s;
            add(i, i + 1, i + stride + 1);
            add(i, i + stride + 1, i + stride);
        }
}

void AddDisc(Mesh& m, float radius, float y, Vec3 n, int segments) {
    uint32_t centre = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
    // The rim's first point is repeated at the end, so centre + 2 + s stays in range for the last
    // slice without wrapping.
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * s / segments;
        float c = std::cos(a), sn = std::sin(a);
        AddVertex(m, {c * radius, y, sn * radius}, n, {0.5f + 0.5f * c, 0.5f - 0.5f * sn});
    }
    for (int s = 0; s < segments; ++s)
        m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
}

// Twice the signed area of a-b-c: positive when the turn is counter-clockwise, 0 when the points
// are in line.
float Cross2(Vec2 a, Vec2 b, Vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Needs a counter-clockwise triangle; points on an edge count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

}  // namespace

std::shared_ptr<Mesh> MakeBox(Vec3 size) {
    auto m = std::make_shared<Mesh>();
    Vec3 h = size * 0.5f;
    // Each face: bottom-left, bottom-right, top-right, top-left as seen from outside.
    AddQuad(*m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
            Vec3::Back());
    AddQuad(*m, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z},
            Vec3::Forward());
    AddQuad(*m, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z},
            Vec3::Left());
    AddQuad(*m, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z},
            Vec3::Right());
    AddQuad(*m, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, Vec3::Up());
    AddQuad(*m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z},
            Vec3::Down());
    OrientToNormals(*m);
    return m;
}

std::shared_ptr<Mesh> MakeCylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    auto m = std::make_shared<Mesh>();
    float hh = height * 0.5f;
    // Row 0 is the top edge, since v grows downwards. The caps add rim vertices of their own
    // because their normals point up and down while the wall's point sideways.
    AddGrid(*m, segments, 1, [&](float u, float v, Vec3& p, Vec3& n) {
        float a = 2 * kPi * u;
        n = {std::cos(a), 0, std::sin(a)};
        p = {n.x * radius, hh - v * height, n.z * radius};
    });
    AddDisc(*m, radius, hh, Vec3::Up(), segments);
    AddDisc(*m, radius, -hh, Vec3::Down(), segments);
    OrientToNormals(*m);
    return m;
}

std::shared_ptr<Mesh> MakeSphere(float radius, int segments, int rings) {
    segments = std::max(3, segments);
    // With a single ring both rows would be poles and no triangle would have any area.
    rings = std::max(2, rings);
    auto m = std::make_shared<Mesh>();
    AddGrid(*m, segments, rings, [&](float u, float v, Vec3& p, Vec3& n) {
        float theta = 2 * kPi * u, phi = kPi * v;
        n = {std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
        p = n * radius;
    });
    OrientToNormals(*m);
    return m;
}

std::shared_ptr<Mesh> MakeCapsule(float radius, float height, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(1, rings);
    // Half the straight part: height 2 and radius 0.5 leave 0.5. A height below twice the radius
    // leaves 0, which makes a sphere.
    float half_body = std::max(0.0f, height * 0.5f - radius);
    auto m = std::make_shared<Mesh>();
    // Top cap, body, bottom cap: one grid whose rows run pole to pole, the body stretched in.
    int cap_rows = rings, rows = cap_rows * 2 + 1;
    AddGrid(*m, segments, rows, [&](float u, float v, Vec3& p, Vec3& n) {
        float theta = 2 * kPi * u;
        // v is r / rows, so rounding restores the row number. With 8 cap rows there are 17: row 8
        // ends the top cap and row 9 starts the bottom one, both at phi = 90 degrees with opposite
        // offsets, and the quads between them form the body. If the body has no length, AddGrid
        // drops those quads.
        int row = static_cast<int>(std::lround(v * rows));
        float phi;
        float offset;
        if (row <= cap_rows) {
            phi = 0.5f * kPi * row / cap_rows;
            offset = half_body;
        } else {
            phi = 0.5f * kPi + 0.5f * kPi * (row - cap_rows - 1) / cap_rows;
            offset = -half_body;
        }
        n = {std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
        p = n * radius + Vec3{0, offset, 0};
    });
    OrientToNormals(*m);
    return m;
}

std::shared_ptr<Mesh> MakeTorus(float radius, float tube_radius, int segments, int sides) {
    segments = std::max(3, segments);
    sides = std::max(3, sides);
    auto m = std::make_shared<Mesh>();
    AddGrid(*m, segments, sides, [&](float u, float v, Vec3& p, Vec3& n) {
        float a = 2 * kPi * u, b = 2 * kPi * v;
        Vec3 ring{std::cos(a), 0, std::sin(a)};
        // Points from the tube's centre line outwards. With radius 1 and tube radius 0.25, b = 0
        // lands 1.25 from the axis and b = pi lands at 0.75.
        n = ring * std::cos(b) + Vec3::Up() * std::sin(b);
        p = ring * radius + n * tube_radius;
    });
    OrientToNormals(*m);
    return m;
}

std::shared_ptr<Mesh> MakeRamp(Vec3 size) {
    auto m = std::make_shared<Mesh>();
    float hx = size.x * 0.5f, hz = size.z * 0.5f, h = size.y;
    // At right angles to the slope's direction (0, h, size.z): size.z * h - h * size.z is 0.
    Vec3 slope_n = Vec3{0, size.z, -h}.Normalized();
    AddQuad(*m, {-hx, 0, -hz}, {hx, 0, -hz}, {hx, h, hz}, {-hx, h, hz}, slope_n);
    AddQuad(*m, {hx, 0, hz}, {-hx, 0, hz}, {-hx, h, hz}, {hx, h, hz}, Vec3::Forward());
    AddQuad(*m, {-hx, 0, hz}, {hx, 0, hz}, {hx, 0, -hz}, {-hx, 0, -hz}, Vec3::Down());
    for (float x : {-hx, hx}) {
        Vec3 n = x < 0 ? Vec3::Left() : Vec3::Right();
        // u is mirrored between the two sides so that it runs left to right as seen from outside
        // on both.
        uint32_t i = AddVertex(*m, {x, 0, -hz}, n, {x < 0 ? 1.0f : 0.0f, 1});
        AddVertex(*m, {x, 0, hz}, n, {x < 0 ? 0.0f : 1.0f, 1});
        AddVertex(*m, {x, h, hz}, n, {x < 0 ? 0.0f : 1.0f, 0});
        m->indices.insert(m->indices.end(), {i, i + 1, i + 2});
    }
    OrientToNormals(*m);
    return m;
}

std::shared_ptr<Mesh> MakePlane(float width, float depth, int subdivisions) {
    subdivisions = std::max(1, subdivisions);
    auto m = std::make_shared<Mesh>();
    AddGrid(*m, subdivisions, subdivisions, [&](float u, float v, Vec3& p, Vec3& n) {
        n = Vec3::Up();
        p = {(u - 0.5f) * width, 0, (0.5f - v) * depth};
    });
    OrientToNormals(*m);
    return m;
}

std::vector<uint32_t> TriangulatePolygon(const std::vector<Vec2>& outline) {
    std::vector<uint32_t> out;
    size_t n = outline.size();
    if (n < 3)
        return out;
    float area = 0;
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = outline[i], b = outline[(i + 1) % n];
        // Shoelace sum, twice the signed area: positive for a counter-clockwise outline.
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) < 1e-9f)
        return out;
    std::vector<uint32_t> ring(n);
    // Clockwise outlines are read backwards, 3, 2, 1, 0 for four points, so the corner test below
    // suits both windings. The stored numbers still index the caller's outline.
    for (size_t i = 0; i < n; ++i) ring[i] = static_cast<uint32_t>(area > 0 ? i : n - 1 - i);
    // Ear clipping on a counter-clockwise ring; a guard stops on broken input.
    size_t guard = 0;
    while (ring.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < ring.size(); ++i) {
            uint32_t ia = ring[(i + ring.size() - 1) % ring.size()], ib = ring[i],
                     ic = ring[(i + 1) % ring.size()];
            Vec2 a = outline[ia], b = outline[ib], c = outline[ic];
            // An ear is a corner that turns left and whose triangle holds no other ring point. In
            // a unit square listed counter-clockwise from (0, 0), corner 0 passes at once: 3, 0, 1
            // is cut off and 1, 2, 3 remains.
            if (Cross2(a, b, c) <= 0)
                continue;
            bool inside = false;
            for (uint32_t j : ring) {
                if (j == ia || j == ib || j == ic)
                    continue;
                if (InTriangle(outline[j], a, b, c)) {
                    inside = true;
                    break;
                }
            }
            if (inside)
                continue;
            out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped)
            break;
    }
    if (ring.size() == 3)
        out.insert(out.end(), {ring[0], ring[1], ring[2]});
    return out;
}

std::shared_ptr<Mesh> MakeExtrudedOutline(const std::vector<Vec2>& outline, float depth) {
    auto m = std::make_shared<Mesh>();
    std::vector<uint32_t> tris = TriangulatePolygon(outline);
    if (tris.empty())
        return m;
    Bounds b;
    for (Vec2 p : outline) b.Encapsulate({p.x, p.y, 0});
    Vec3 size = b.max - b.min;
    auto uv_of = [&](Vec2 p) {
        return Vec2{size.x > 0 ? (p.x - b.min.x) / size.x : 0,
                    size.y > 0 ? (b.max.y - p.y) / size.y : 0};
    };
    float hz = depth * 0.5f;
    for (float z : {-hz, hz}) {
        Vec3 n = z < 0 ? Vec3::Back() : Vec3::Forward();
        uint32_t base = static_cast<uint32_t>(m->positions.size());
        for (Vec2 p : outline) AddVertex(*m, {p.x, p.y, z}, n, uv_of(p));
        // Both faces reuse the same triangles; OrientToNormals turns those whose winding does not
        // suit their side.
        for (uint32_t i : tris) m->indices.push_back(base + i);
    }
    size_t n = outline.size();
    float perimeter = 0;
    for (size_t i = 0; i < n; ++i) perimeter += (outline[(i + 1) % n] - outline[i]).Length();
    float run = 0;
    // The walls' outward side depends on the outline's winding; OrientToNormals settles it.
    float area = 0;
    for (size_t i = 0; i < n; ++i)
        area += outline[i].x * outline[(i + 1) % n].y - outline[(i + 1) % n].x * outline[i].y;
    // OrientToNormals goes by the normals, so these must point outward already. Turning an edge
    // into (e.y, -e.x) points out of a counter-clockwise outline: a bottom edge (1, 0) gives (0,
    // -1). A clockwise outline needs the sign reversed.
    float outward = area > 0 ? 1.0f : -1.0f;
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = outline[i], c = outline[(i + 1) % n];
        Vec2 e = c - a;
        float len = e.Length();
        // A repeated point gives an edge with no direction to build a normal from.
        if (len < 1e-9f)
            continue;
        Vec3 nrm = Vec3{e.y, -e.x, 0}.Normalized() * outward;
        // u carries on from wall to wall by length: on a 2 × 2 square the second wall spans 0.25
        // to 0.5.
        float u0 = perimeter > 0 ? run / perimeter : 0,
              u1 = perimeter > 0 ? (run + len) / perimeter : 0;
        run += len;
        uint32_t base = AddVertex(*m, {a.x, a.y, -hz}, nrm, {u0, 1});
        AddVertex(*m, {c.x, c.y, -hz}, nrm, {u1, 1});
        AddVertex(*m, {c.x, c.y, hz}, nrm, {u1, 0});
        AddVertex(*m, {a.x, a.y, hz}, nrm, {u0, 0});
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    OrientToNormals(*m);
    return m;
}

}  // namespace engine
