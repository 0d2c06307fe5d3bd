#pragma once
// Shapes a bike's flight and arms its air timer; reset whenever the bike is put back.

#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"

namespace vehicle {
class BikeControl;
}

namespace hud {

class In_Air_Controls : public engine::Cloneable<In_Air_Controls> {
public:
    /// The bike on the same object, taken at start.
    engine::Ref<vehicle::BikeControl> thisBike;
    /// A wheel touched the ground in the last physics step.
    bool grounded = true;
    /// Flights count.
    bool startAirTimer = false;
    /// The arming wait has been started since the last reset.
    bool turnedAirTimerOnce = false;
    float downForce = 100;
    float inAirDrag = 0.2f;
    float inAirAngularDrag = 1;
    /// The running arming wait; empty when none.
    engine::RoutineHandle cr;

    /// Disarms the air timer; the next ground contact starts a new arming wait.
    void ResetAirTimer();
    /// "ResetAirTimer", as the bike's upright reset sends it to its own object.
    bool CallOperation(std::string_view name) override;

    std::string_view type_name() const override { return "In_Air_Controls"; }
};

}  // namespace hud
