#pragma once
// The first district of the riding city as plain data: streets on a grid with kerbs and lane
// markings, buildings on the blocks, ramps and jumps on the streets, and lamps along them. Rows
// of buildings shoulder to shoulder close the district and line the avenue, and a barrier
// closes the avenue's far end, so no way leads off the ground. Scene builders turn the pieces
// into rendered, colliding objects.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.h"

namespace content {

enum class CityPieceKind : uint8_t {
    kGround,
    kRoad,
    kKerb,
    kMarking,
    kBuilding,
    kRamp,
    kLampPost,
    kLampHead,
    kBarrier,
    /// Fixed over a road, as a tunnel's roof: solid, yet no put-back beneath it counts it as a
    /// building over the spot.
    kRoof
};

/// One piece: a box (centre, full size) or, for ramps, a wedge whose floor centre is `center`,
/// rising by `size.y` along its heading; yaw then pitch in degrees; colour.
struct CityPiece {
    CityPieceKind kind;
    engine::Vec3 center;
    engine::Vec3 size;
    float yaw = 0;
    float pitch = 0;
    engine::Color color;
    /// Collides with the bike (markings and lamp heads do not).
    bool solid = true;
};

struct CityLayoutSettings {
    int blocks_x = 4;
    int blocks_z = 4;
    float block_size = 70;  // metres, kerb to kerb
    float road_width = 16;
    float kerb_height = 0.15f;
    float kerb_width = 0.4f;
    float lamp_spacing = 30;
    int ramps = 6;
    /// The middle street runs on out of the district as a long avenue for top-speed runs, metres.
    float avenue_length = 1200;
    /// Pavement between the outer streets and the buildings that close the district, metres.
    float edge_pavement = 5;
    /// Greatest depth of the buildings that close the district and line the avenue, metres.
    float edge_depth = 34;
    /// From the avenue's kerbs to the buildings lining it, over a pavement and grass, metres.
    float avenue_verge = 24;
    /// The street along X whose west end opens into the tunnel to the quarry; -1 for none.
    int tunnel_street = 2;
    uint32_t seed = 7;
};

/// A box on the ground, corner to corner.
struct GroundBox {
    engine::Vec3 min, max;
};

struct CityLayout {
    std::vector<CityPiece> pieces;
    /// Where the rider starts: the middle of the first street, facing +Z.
    engine::Vec3 spawn_point;
    /// Centre and half extents of the whole district on the ground, which its streets and
    /// blocks cover entirely (no grass is drawn under it).
    engine::Vec3 center;
    engine::Vec3 half_extents;
    /// Where the tunnel leaves the district: the middle of the tunnel street at the fronts of
    /// the buildings closing its west side. Unset without a tunnel.
    std::optional<engine::Vec3> tunnel_mouth;
    /// Far towers of the city stand round the area, and along its avenue; none in these boxes.
    bool skyline = true;
    bool avenue = true;
    std::vector<GroundBox> skyline_clear;
};

/// Builds the district; the same settings always give the same layout.
CityLayout BuildCityLayout(const CityLayoutSettings& settings = {});

}  // namespace content
