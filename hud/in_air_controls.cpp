#include "hud/in_air_controls.h"

namespace hud {

void In_Air_Controls::ResetAirTimer() {
    if (cr)
        StopRoutine(cr);
    cr = {};
    startAirTimer = false;
    turnedAirTimerOnce = false;
}

bool In_Air_Controls::CallOperation(std::string_view name) {
    if (name != "ResetAirTimer")
        return false;
    ResetAirTimer();
    return true;
}

}  // namespace hud
