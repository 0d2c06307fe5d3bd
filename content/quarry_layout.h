#pragma once
// The riding city's second area as plain data: an old quarry turned dirt park west of the
// district, reached through a tunnel from the district's west side. Cliffs close it all round;
// a dirt road runs from the tunnel across it, with lamps, and the parkour courses lie in lanes
// either side of that road. The tunnel is its own layout: each area shows a copy of it, so the
// rider always has a floor under the wheels while the areas change over.

#include "content/city_layout.h"
#include "engine/core/math.h"

namespace content {

/// Where the quarry and its tunnel lie, from the district they are joined to.
struct QuarryFrame {
    /// The tunnel's axis runs along X at this z, from `tunnel_east` (the district's mouth) to
    /// `tunnel_west` (the quarry's east cliff).
    float tunnel_z = 0;
    float tunnel_east = 0, tunnel_west = 0;
    /// Inside the cliffs.
    float west = 0, east = 0, south = 0, north = 0;
    /// Inner width and height of the tunnel, metres.
    float bore_width = 16, bore_height = 8;
};

/// The frame of the quarry joined to `district`, which must have a tunnel mouth.
QuarryFrame QuarryFrameOf(const CityLayout& district);

/// The tunnel: its road, walls, roof and lamps, and the portal over its district end.
CityLayout BuildTunnelLayout(const QuarryFrame& frame);

/// The quarry: ground, cliffs, the dirt road and lamps, every parkour course's pieces, and the
/// tunnel's copy. Its spawn is the tunnel's quarry end, facing into the quarry.
CityLayout BuildQuarryLayout(const QuarryFrame& frame);

/// The trigger volume of the area changer: across the tunnel's middle, its local −x towards the
/// quarry. Centre and full size.
struct ChangerVolume {
    engine::Vec3 center, size;
};
ChangerVolume TunnelChanger(const QuarryFrame& frame);

}  // namespace content
