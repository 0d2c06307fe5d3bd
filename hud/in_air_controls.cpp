/*
 * Clears the air timer's state, directly or by operation name.
 */
#include "hud/in_air_controls.h"

#include "engine/operation_table.h"

namespace hud {

void In_Air_Controls::ResetAirTimer() {
    // The old wait is stopped first, so it cannot run on past the reset.
    if (cr)
        StopRoutine(cr);
    cr = {};
    startAirTimer = false;
    turnedAirTimerOnce = false;
}

bool In_Air_Controls::CallOperation(std::string_view name) {
    static constexpr engine::Operation<In_Air_Controls> kOperations[] = {
        {"ResetAirTimer", &In_Air_Controls::ResetAirTimer},
    };
    return engine::CallFromTable(*this, kOperations, name);
}

}  // namespace hud
