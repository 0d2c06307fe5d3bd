/*
 * Logs the tag of whatever enters the trigger; for an object with the AI tag, goes through the
 * Checkpoint_Resetter found in its hierarchy to the bike, keeps that in myAIBC and logs its
 * throttle and steering.
 */
#include "ai/ai_machine_learning.h"

#include <cstdio>
#include <string>

#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "races/checkpoint_resetter.h"
#include "vehicle/bike_control.h"

namespace ai {

void Ai_Machine_Learning::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& entered = other.game_object();
    engine::Log::Info(entered.tag);
    if (!entered.CompareTag(vehicle::BikeControl::kAITag))
        return;
    const auto* manager = entered.GetComponentInChildren<races::Checkpoint_Resetter>(true);
    // Overwritten on every AI entry: without a manager the reference becomes empty instead of
    // keeping the previous bike.
    myAIBC = manager ? manager->myBC : engine::Ref<vehicle::BikeControl>();
    if (const vehicle::BikeControl* bike = myAIBC.get()) {
        char values[96];
        std::snprintf(values, sizeof values, "Accel: %g-------Steer : %g", bike->accel,
                      bike->steer);
        engine::Log::Info("Node info:" + game_object().name + values);
    }
}

void Ai_Machine_Learning::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(myAIBC);
}

}  // namespace ai
