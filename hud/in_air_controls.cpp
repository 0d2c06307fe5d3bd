#include "hud/in_air_controls.h"

#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/operation_table.h"
#include "engine/scene/world.h"
#include "vehicle/bike_control.h"

namespace hud {

void In_Air_Controls::Start() {
    if (!thisBike)
        thisBike = game_object().GetComponent<vehicle::BikeControl>();
    if (!thisRB)
        thisRB = game_object().GetComponent<engine::Rigidbody>();
}

void In_Air_Controls::FixedUpdate() {
    const vehicle::BikeControl* bike = thisBike.get();
    engine::Rigidbody* rb = thisRB.get();
    if (!bike || !rb)
        return;
    auto touches = [&](int i) {
        const engine::WheelCollider* w = bike->wheels[i].collider.get();
        return w && w->is_grounded();
    };
    if (touches(0) || touches(1)) {
        grounded = true;
        if (!turnedAirTimerOnce) {
            turnedAirTimerOnce = true;
            cr = StartRoutine(StartAirTimerAfter(kArmingWait));
        }
        rb->drag = groundDrag;
        rb->angular_drag = groundAngularDrag;
        return;
    }
    grounded = false;
    rb->drag = inAirDrag;
    rb->angular_drag = inAirAngularDrag;
    rb->AddForce({0, -downForce * 15 * world().time().fixed_delta, 0});
}

engine::Routine In_Air_Controls::StartAirTimerAfter(float seconds) {
    co_await engine::WaitSeconds(seconds);
    startAirTimer = true;
    cr = {};
}

void In_Air_Controls::ResetAirTimer() {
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

void In_Air_Controls::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(thisBike);
    remap.Apply(thisRB);
    // A copy runs none of the original's routines: its reset must not stop the original's wait,
    // and an unfinished wait starts again on the copy's own first ground contact.
    cr = {};
    if (!startAirTimer)
        turnedAirTimerOnce = false;
}

}  // namespace hud
