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
    if (!parent)
        co_return;
    if (auto* rb = parent->GetComponent<engine::Rigidbody>())
        rb->is_kinematic = false;
    if (auto* bike = parent->GetComponent<vehicle::BikeControl>())
        bike->currentGear = 0;
}

void Checkpoint_Resetter::ResetTime() {
    world().time().time_scale = 1;
    world().time().fixed_delta = initFDT;
}

}  // namespace races
