/*
 * Turns a bike's speed, gear, nitro reserve and engine revs into what the widgets show. Each
 * function works from its arguments alone, so the order of calls does not matter.
 */
#include "cameras/bike_readout.h"

namespace cameras {

std::string SpeedValueText(float speed, bool mph) {
    // The cast drops the fraction: a speed of 100 in mph gives 62.1 and shows 62.
    return std::to_string(static_cast<int>(mph ? speed * kMphPerKmh : speed));
}

std::string_view SpeedUnitText(bool mph) {
    return mph ? "m/h" : "Km/h";
}

GearReadout GearText(int gear, float speed, bool automatic, bool neutral) {
    const GearReadout forward{std::to_string(gear), engine::Color::Green()};
    const GearReadout reverse{"R", engine::Color::Red()};
    const GearReadout idle{"N", engine::Color::White()};
    if (automatic) {
        if (gear > 0 && speed > 1)
            return forward;
        // A speed of 1 or less counts as standing, whatever the gear.
        return speed > 1 ? reverse : idle;
    }
    if (neutral)
        return idle;
    return gear != 0 ? forward : reverse;
}

NitroReadout NitroGauge(float nos, float max_nos, bool boosting, bool recharging) {
    // A maximum of zero gives an empty bar instead of a division by zero.
    const float fill = max_nos > 0 ? engine::Clamp01(nos / max_nos) : 0.0f;
    // The boost needs more than half a unit: below that the button does nothing.
    if (boosting)
        return {fill, NitroLook::boosting, {1, 1, 1, 1}};
    if (fill >= 1)
        return {fill, NitroLook::full, {0.35f, 0.8f, 1, 1}};
    if (recharging)
        return {fill, NitroLook::recharging, {1, 0.7f, 0.2f, 1}};
    if (nos <= 0.5f)
        return {fill, NitroLook::empty, {1, 0.25f, 0.15f, 1}};
    return {fill, NitroLook::waiting, {0.35f, 0.8f, 1, 0.6f}};
}

float NeedleAngle(float rpm) {
    // 0 rpm gives −175 and is held at −126; 3000 rpm gives −25; from 4700 rpm the needle stays at
    // 60.
    return engine::Clamp(rpm / 20 - 175, -126.0f, 60.0f);
}

}  // namespace cameras
