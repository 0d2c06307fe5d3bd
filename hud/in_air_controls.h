#pragma once
// Shapes a bike's flight and arms its air timer; reset whenever the bike is put back.

#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"

namespace engine {
class Rigidbody;
}
namespace vehicle {
class BikeControl;
}

namespace hud {

class In_Air_Controls : public engine::Cloneable<In_Air_Controls> {
public:
    /// Ground time after a reset before flights count, scaled seconds.
    static constexpr float kArmingWait = 1.5f;

    /// The bike on the same object, taken at start; its first two wheels give ground contact.
    engine::Ref<vehicle::BikeControl> thisBike;
    /// The bike's rigid body, taken at start.
    engine::Ref<engine::Rigidbody> thisRB;
    /// A wheel touched the ground in the last physics step.
    bool grounded = true;
    /// Flights count.
    bool startAirTimer = false;
    /// The arming wait has been started since the last reset.
    bool turnedAirTimerOnce = false;
    /// Strength of the extra down force in the air.
    float downForce = 100;
    /// Rigid-body drag on the ground and in the air.
    float groundDrag = 0.05f;
    float groundAngularDrag = 10;
    float inAirDrag = 0.2f;
    float inAirAngularDrag = 1;
    /// The running arming wait; empty when none.
    engine::RoutineHandle cr;

    /// Disarms the air timer; the next ground contact starts a new arming wait.
    void ResetAirTimer();
    /// "ResetAirTimer", as the bike's upright reset sends it to its own object.
    bool CallOperation(std::string_view name) override;

    void Start() override;
    void FixedUpdate() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    std::string_view type_name() const override { return "In_Air_Controls"; }

private:
    engine::Routine StartAirTimerAfter(float seconds);
};

}  // namespace hud
