#pragma once
// What the speedometer, gear letter and tachometer needle show for a bike's state.

#include <string>
#include <string_view>

#include "engine/math.h"

namespace cameras {

/// Miles per hour in one bike speed unit shown as km/h.
inline constexpr float kMphPerKmh = 0.621f;

/// The gear letter and its colour.
struct GearReadout {
    std::string text;
    engine::Color color;
};

/// Whole number shown by the speedometer for bike `speed` (km/h, or mph when `mph`).
std::string SpeedValueText(float speed, bool mph);
/// "m/h" or "Km/h".
std::string_view SpeedUnitText(bool mph);
/// Automatic gearbox: a forward gear shows while moving, "R" while moving in gear 0, "N" when
/// standing. Manual: "N" in neutral, the gear number in a forward gear, "R" in reverse.
GearReadout GearText(int gear, float speed, bool automatic, bool neutral);
/// What the nitro button's reserve bar shows.
enum class NitroLook { full, boosting, empty, recharging, waiting };
struct NitroReadout {
    /// Part of the bar filled, 0 … 1.
    float fill;
    NitroLook look;
    engine::Color color;
};
/// The reserve bar for `nos` of `max_nos`: white while `boosting`, red when too low to boost, amber
/// while `recharging`, blue when full or waiting to recharge (dimmer while part-empty).
NitroReadout NitroGauge(float nos, float max_nos, bool boosting, bool recharging);

/// Tachometer needle angle for `rpm`, degrees −126 … 60 (the needle turns by its negative).
float NeedleAngle(float rpm);

}  // namespace cameras
