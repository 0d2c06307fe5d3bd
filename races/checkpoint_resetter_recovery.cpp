// Putting a bike back on the course, the short freeze after it, and the game-speed restore.

#include "engine/game_object.h"
#include "engine/rigidbody.h"
#include "engine/world.h"
#include "hud/data_collector.h"
#include "hud/in_air_controls.h"
#include "races/checkpoint_resetter.h"
#include "vehicle/bike_control.h"

namespace races {

void Checkpoint_Resetter::PutVehicleOnLastCheckpoint() {
    PutBikeBack(false, {}, {});
}

void Checkpoint_Resetter::PutVehicleOnFixedPosition(engine::Vec3 pos, engine::Vec3 euler) {
    PutBikeBack(true, pos, euler);
}

// Both put-backs share this: in a race the reset point is never moved back, outside one it
// becomes the given road point, or the bike's own spot on the ground.
void Checkpoint_Resetter::PutBikeBack(bool use_given, engine::Vec3 pos, engine::Vec3 euler) {
    if (seperateCollider) {
        if (!parentBike)
            return;
        engine::GameObject& bike = parentBike->game_object();
        if (playerInRace) {
            if (theDC)
                theDC->noOfResets += 1;
        } else if (use_given) {
            lastPosition = pos + engine::Vec3{0, 2, 0};
            lastEulers = {0, euler.y, 0};
        } else {
            engine::Vec3 p = bike.transform().position();
            lastPosition = {p.x, 0, p.z};
            lastEulers = {0, bike.transform().euler_angles().y, 0};
        }
        bike.transform().SetPositionAndRotation(lastPosition, engine::Quat::Euler(lastEulers));
        if (!use_given && theIAC)
            theIAC->ResetAirTimer();
        if (auto* rb = bike.GetComponent<engine::Rigidbody>())
            rb->is_kinematic = true;
        frozen_bike_ = &bike;
        ++freezes_;
        StartRoutine(TurnRBsBackToNormalAfter(kPutBackFreeze, &bike));
        return;
    }
    engine::Transform& self = transform();
    if (!playerInRace) {
        engine::Vec3 p = use_given ? pos : self.position();
        lastPosition = {p.x, 0, p.z};
        lastEulers = {0, use_given ? euler.y : self.euler_angles().y, 0};
    }
    self.SetPositionAndRotation(lastPosition, engine::Quat::Euler(lastEulers));
    if (auto* rb = game_object().GetComponent<engine::Rigidbody>()) {
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
    }
}

engine::Routine Checkpoint_Resetter::TurnRBsBackToNormalAfter(
    float f, engine::Ref<engine::GameObject> parent) {
    co_await engine::WaitSeconds(f);
    if (frozen_bike_ == parent.get() && freezes_ > 0 && --freezes_ == 0)
        frozen_bike_.reset();
    if (parent)
        ReleaseBike(*parent);
}

void Checkpoint_Resetter::ReleaseBike(engine::GameObject& bike) {
    if (auto* rb = bike.GetComponent<engine::Rigidbody>())
        rb->is_kinematic = false;
    if (auto* control = bike.GetComponent<vehicle::BikeControl>())
        control->currentGear = 0;
}

// Hiding the manager (the bike is hidden, or another bike chosen) ends its routines: a freeze
// still running is released now, or the bike would stay kinematic when it is shown again.
void Checkpoint_Resetter::OnDisable() {
    if (engine::GameObject* bike = frozen_bike_.get())
        ReleaseBike(*bike);
    frozen_bike_.reset();
    freezes_ = 0;
}

void Checkpoint_Resetter::ResetTime() {
    world().time().time_scale = 1;
    world().time().fixed_delta = initFDT;
}

}  // namespace races
