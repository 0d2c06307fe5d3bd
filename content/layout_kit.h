#pragma once
// What every area's layout draws from: one small generator, so an area comes out the same on
// every machine, the shared palette, and the street lamp.

#include <cstdint>
#include <vector>

#include "content/city_layout.h"

namespace content {

struct LayoutRandom {
    uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state & 0xFFFFFF) / float(0x1000000);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
    int Below(int n) { return static_cast<int>(Next() * n) % n; }
};

namespace palette {
inline constexpr engine::Color kAsphalt{0.18f, 0.18f, 0.2f, 1};
inline constexpr engine::Color kMarking{0.95f, 0.95f, 0.9f, 1};
inline constexpr engine::Color kRamp{0.85f, 0.45f, 0.1f, 1};
inline constexpr engine::Color kLampPost{0.2f, 0.22f, 0.25f, 1};
inline constexpr engine::Color kLampHead{1.0f, 0.92f, 0.7f, 1};
inline constexpr engine::Color kBarrierRed{0.78f, 0.12f, 0.1f, 1};
inline constexpr engine::Color kBarrierWhite{0.92f, 0.92f, 0.9f, 1};
}  // namespace palette

/// A 6 m lamp post standing on `foot`, its head reaching 0.6 m along `arm` (a unit step along X
/// or Z, towards the road; zero for a head straight above the post).
inline void AddLamp(std::vector<CityPiece>& pieces, engine::Vec3 foot, engine::Vec3 arm) {
    pieces.push_back({CityPieceKind::kLampPost,
                      foot + engine::Vec3{0, 3, 0},
                      {0.2f, 6, 0.2f},
                      0,
                      0,
                      palette::kLampPost});
    const engine::Vec3 head_size =
        arm.x != 0 ? engine::Vec3{1.4f, 0.2f, 0.4f} : engine::Vec3{0.4f, 0.2f, 1.4f};
    pieces.push_back({CityPieceKind::kLampHead, foot + engine::Vec3{0, 6.1f, 0} + arm * 0.6f,
                      head_size, 0, 0, palette::kLampHead, false});
}

}  // namespace content
