#pragma once
// How each of the five bikes looks: paint, proportions and the style of its bodywork.

#include <array>
#include <string>

#include "engine/core/math.h"

namespace content {

enum class FairingStyle { kNaked, kSport, kTourer, kCruiser, kDirt };

struct BikeLook {
    std::string name;
    engine::Color paint;
    engine::Color accent;
    engine::Color seat{0.08f, 0.08f, 0.09f, 1};
    FairingStyle style = FairingStyle::kNaked;
    /// Wheelbase in metres, axle to axle.
    float wheelbase = 1.4f;
    float wheel_radius = 0.3f;
    /// Seat height above the axles, metres.
    float seat_height = 0.55f;
    /// Two exhausts (one each side) or one on the right.
    bool twin_exhaust = false;
};

inline constexpr int kBikeCount = 5;

/// The garage order: 0 is always owned; 1 … 4 are bought.
const std::array<BikeLook, kBikeCount>& BikeLooks();

}  // namespace content
