#include "cameras/bike_readout.h"

namespace cameras {

std::string SpeedValueText(float speed, bool mph) {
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
        return speed > 1 ? reverse : idle;
    }
    if (neutral)
        return idle;
    return gear != 0 ? forward : reverse;
}

float NeedleAngle(float rpm) {
    return engine::Clamp(rpm / 20 - 175, -126.0f, 60.0f);
}

}  // namespace cameras
