/*
 * Turns a rider's trigger contacts into calls on that rider's race manager. The meaning of a
 * contact depends first on use and then on race: a start offers its race while the rider stays, a
 * checkpoint records the put-back spot and counts, and a finish ends the run. Race progress lives
 * in the manager; the trigger itself only remembers whether it was collected.
 */
#include "races/checkpoint.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "races/checkpoint_resetter.h"
#include "vehicle/bike_control.h"

namespace races {

void Checkpoint::OnEnable() {
    collectedOnce = false;
}

void Checkpoint::Start() {
    if (use == uses::RaceStart && raceObj)
        raceObj->SetActive(false);
    if (checkpGraphics1)
        checkpGraphics1->transform().SetLocalEulerAngles({-84, 0, 0});
}

void Checkpoint::Update() {
    if (!startEffect)
        return;
    // At 550 degrees per second and a frame of 0.02 s the step is 11 degrees; the second part
    // turns 5.5 degrees the other way.
    const float step = speed * world().time().delta();
    if (checkpGraphics1)
        checkpGraphics1->transform().Rotate({0, step, 0});
    if (checkpGraphics2)
        checkpGraphics2->transform().Rotate({0, -0.5f * step, 0});
    if (checkpGraphics3)
        checkpGraphics3->transform().Rotate({0, step, 0});
}

Checkpoint_Resetter* Checkpoint::ManagerOf(engine::Collider& other) {
    return other.game_object().GetComponent<Checkpoint_Resetter>();
}

void Checkpoint::Offer(Checkpoint_Resetter& cr) {
    const engine::Transform& t = transform();
    // Only the heading is passed on, so a tilted gate does not tilt the bike placed at it.
    const engine::Vec3 rot{0, t.euler_angles().y, 0};
    switch (race) {
        case RaceType::CheckpointRace:
            cr.GiveCheckpointRaceStartPrompt(t.position(), rot, raceObj.get(), raceName,
                                             allCheckpoints, raceCompletionTime, index, time2Stars,
                                             time3Stars);
            break;
        case RaceType::ParkourRace:
            cr.GiveParkourRaceStartPrompt(t.position(), rot, raceObj.get(), raceName,
                                          allCheckpoints, index, time2Stars, time3Stars);
            break;
        // Both kinds use the same offer. Its star targets are whole numbers, so 42.7 arrives as
        // 42.
        case RaceType::DriftRace:
        case RaceType::AIRace:
            cr.GiveDriftRaceStartPrompt(t.position(), rot, raceObj.get(), raceName, allCheckpoints,
                                        raceCompletionTime, index, static_cast<int>(time2Stars),
                                        static_cast<int>(time3Stars));
            break;
    }
}

void Checkpoint::OnTriggerStay(engine::Collider& other) {
    if (use == uses::RaceEnd && race == RaceType::ParkourRace) {
        StayInParkourFinish(other);
        return;
    }
    if (use != uses::RaceStart)
        return;
    Checkpoint_Resetter* cr = ManagerOf(other);
    if (!cr)
        return;
    // A rider who said no is not asked again while still standing at the start.
    if (raceObj && cr->declinedRaceObj == raceObj.get())
        return;
    // This runs repeatedly while the rider stays; the manager refuses the repeats while its prompt
    // is up or the bike is too fast. A rider already racing this same course is not asked.
    if (!cr->playerInRace || !(cr->tempRaceObj == raceObj))
        Offer(*cr);
}

void Checkpoint::OnTriggerExit(engine::Collider& other) {
    if (use != uses::RaceStart)
        return;
    Checkpoint_Resetter* cr = ManagerOf(other);
    if (!cr)
        return;
    // Leaving the start ends the refusal, so coming back brings the offer again.
    if (raceObj && cr->declinedRaceObj == raceObj.get())
        cr->declinedRaceObj.reset();
    // Removing the prompt also clears the manager's checkpoint list. After an acceptance the
    // prompt is already hidden, so this test keeps a rider who drives off the start from losing
    // the course just begun.
    if (cr->raceStartPrompt && cr->raceStartPrompt->active_self())
        cr->RemoveRacePrompt();
}

void Checkpoint::OnTriggerEnter(engine::Collider& other) {
    Checkpoint_Resetter* cr = ManagerOf(other);
    if (!cr)
        return;
    if (use == uses::RaceEnd) {
        EnterFinish(*cr);
        return;
    }
    if (use != uses::Checkpoint)
        return;
    const engine::Transform& t = transform();
    const engine::Vec3 p = t.position();
    // A checkpoint race puts the spot at height 0, so a trigger at (5, 2, 9) gives (5, 0, 9); the
    // other kinds keep the trigger's height.
    cr->lastPosition = race == RaceType::CheckpointRace ? engine::Vec3{p.x, 0, p.z} : p;
    cr->lastEulers = {0, t.euler_angles().y, 0};
    cr->playerInRace = true;
    if (race != RaceType::ParkourRace) {
        cr->CheckpointRace_CollectCheckpoint();
    } else if (!collectedOnce) {
        // Once per showing of the course: riding through it again counts nothing.
        cr->Parkour_CollectCheckpoint();
        collectedOnce = true;
    }
}

void Checkpoint::StayInParkourFinish(engine::Collider& other) {
    Checkpoint_Resetter* cr = ManagerOf(other);
    // The ground flag comes from the manager's GroundCheck in its physics step; a slow bike in the
    // air does not qualify.
    if (cr && cr->colliding && cr->playerInRace && cr->parentBike &&
        cr->parentBike->speed < Checkpoint_Resetter::kParkourStopSpeed)
        cr->GiveRaceCompletePrompt_Parkour();
}

void Checkpoint::EnterFinish(Checkpoint_Resetter& cr) {
    if (race == RaceType::AIRace) {
        // The course stays visible until the manager accepts the finish.
        if (cr.AIRaceFinishReached() && raceObj)
            raceObj->SetActive(false);
        return;
    }
    if (race == RaceType::ParkourRace) {
        cr.GiveRaceCompletePrompt_Parkour();
        return;
    }
    if (race != RaceType::CheckpointRace && race != RaceType::DriftRace)
        return;
    cr.GiveRaceCompletePrompt_Checkpoint();
    if (raceObj)
        raceObj->SetActive(false);
}

}  // namespace races
