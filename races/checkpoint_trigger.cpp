#include "races/checkpoint_trigger.h"

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "races/checkpoint.h"
#include "races/checkpoint_resetter.h"

namespace races {

void CheckpointTrigger::SetEffect(engine::Collider& other, bool on) {
    // Only a rider's (or the opponent's) race manager counts, as for the checkpoint itself.
    if (theC && other.game_object().GetComponent<Checkpoint_Resetter>())
        theC->startEffect = on;
}

void CheckpointTrigger::OnTriggerEnter(engine::Collider& other) {
    SetEffect(other, true);
}

void CheckpointTrigger::OnTriggerExit(engine::Collider& other) {
    SetEffect(other, false);
}

}  // namespace races
