#include "hud/in_air_controls.h"

namespace hud {

void In_Air_Controls::ResetAirTimer() {
    if (cr)
        StopRoutine(cr);
    cr = {};
    startAirTimer = false;
    turnedAirTimerOnce = false;
}

}  // namespace hud
