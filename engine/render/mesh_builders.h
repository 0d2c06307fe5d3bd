#pragma once
// Procedural meshes for blocking out levels, props and effects. Every mesh is centred on its
// origin unless a line says otherwise, with outward normals and uvs (0..1 per face or around).

#include <memory>
#include <vector>

#include "engine/render/mesh.h"

namespace engine {

/// Box of `size` metres, 24 vertices so each face has its own normal.
std::shared_ptr<Mesh> MakeBox(Vec3 size = Vec3::One());
/// Upright cylinder (axis Y) with caps; `segments` ≥ 3 around.
std::shared_ptr<Mesh> MakeCylinder(float radius = 0.5f, float height = 1, int segments = 24);
/// UV sphere; `segments` ≥ 3 around, `rings` ≥ 2 from pole to pole.
std::shared_ptr<Mesh> MakeSphere(float radius = 0.5f, int segments = 24, int rings = 16);
/// Upright capsule: total `height` including both round ends (at least 2 × radius).
std::shared_ptr<Mesh> MakeCapsule(float radius = 0.5f, float height = 2, int segments = 24,
                                  int rings = 8);
/// Ring lying in the XZ plane: `radius` to the tube's centre, `tube_radius` of the tube.
std::shared_ptr<Mesh> MakeTorus(float radius = 1, float tube_radius = 0.25f, int segments = 32,
                                int sides = 12);
/// Wedge on the ground: floor `size.x` × `size.z`, rising from 0 at −Z to `size.y` at +Z.
/// Origin at the centre of the floor.
std::shared_ptr<Mesh> MakeRamp(Vec3 size = Vec3::One());
/// Flat plane in XZ facing +Y, `subdivisions` ≥ 1 quads per side.
std::shared_ptr<Mesh> MakePlane(float width = 10, float depth = 10, int subdivisions = 1);
/// A simple polygon (either winding, no self-crossing) in the XY plane extruded `depth` along Z,
/// front face towards −Z. Empty mesh for fewer than 3 points.
std::shared_ptr<Mesh> MakeExtrudedOutline(const std::vector<Vec2>& outline, float depth = 0.2f);

/// Triangulates a simple polygon by ear clipping; indices into `outline`, each triangle wound
/// counter-clockwise in XY. Empty when the polygon is degenerate.
std::vector<uint32_t> TriangulatePolygon(const std::vector<Vec2>& outline);

}  // namespace engine
