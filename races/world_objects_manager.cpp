/*
 * A level number becomes a running race here. The three public start calls differ only in the kind
 * they pass to StartLevel, which finds the level's start position, copies its checkpoint's course,
 * checkpoints and times to the current bike's Checkpoint_Resetter, and calls ConfirmRaceStart once
 * all of them are set. The other methods show or hide the start positions or their courses.
 */
#include "races/world_objects_manager.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "races/car_selection.h"
#include "races/checkpoint.h"
#include "races/checkpoint_resetter.h"

namespace races {

void World_Objects_Manager::Awake() {
    if (!theCS)
        theCS = game_object().GetComponent<Car_Selection>();
}

void World_Objects_Manager::ShowAllStartPositions(bool flag) {
    for (auto& start : allStartPositions)
        if (start)
            start->SetActive(flag);
}

void World_Objects_Manager::DisableAllRaceObject(bool flag) {
    // Every start position, the last level's included.
    for (auto& start : allStartPositions) {
        if (!start)
            continue;
        // Looks at the first child alone, unlike StartLevel, which searches the children. A start
        // without a child, checkpoint or course is passed over.
        engine::GameObject* first = start->transform().GetChild(0);
        Checkpoint* cp = first ? first->GetComponent<Checkpoint>() : nullptr;
        if (cp && cp->raceObj)
            cp->raceObj->SetActive(flag);
    }
}

void World_Objects_Manager::StartParkour(int i) {
    StartLevel(i, Kind::kParkour);
}
void World_Objects_Manager::StartCheckpoint(int i) {
    StartLevel(i, Kind::kCheckpoint);
}
void World_Objects_Manager::StartAIRace(int i) {
    StartLevel(i, Kind::kAIRace);
}

void World_Objects_Manager::StartLevel(int i, Kind kind) {
    if (i < 0 || i >= static_cast<int>(allStartPositions.size()) || !allStartPositions[i]) {
        engine::Log::Error("No start position for level " + std::to_string(i));
        return;
    }
    // Recorded once the number has proved valid, so a bad number keeps the earlier level. It is
    // recorded even if the checkpoint or race manager then turns out to be missing.
    lastPlayedLevel = i;
    engine::GameObject& start = *allStartPositions[i];
    // The start positions may be hidden already (a mode of its own hides them all).
    Checkpoint* cp = start.GetComponentInChildren<Checkpoint>(true);
    if (kind == Kind::kCheckpoint)
        engine::Log::Info("Selected Checkpoint Level : " + start.name);
    if (kind == Kind::kAIRace)
        engine::Log::Info("Selected Ai Race  Level : " + start.name);
    Checkpoint_Resetter* cr = theCS ? theCS->currentBikeCR.get() : nullptr;
    if (!cp || !cr) {
        engine::Log::Error("Level " + std::to_string(i) + " cannot start: " +
                           (cp ? "no race manager on the current bike" : "no start checkpoint"));
        return;
    }
    cr->tempPos = start.transform().position();
    // Only the heading is taken over; a tilted start object does not tilt the stored rotation.
    cr->tempRot = {0, start.transform().euler_angles().y, 0};
    cr->tempRaceObj = cp->raceObj;
    cr->allCPs = cp->allCheckpoints;
    cr->raceLevel = i;
    // Parkour takes over just the star values, while the other two kinds also take the completion
    // time.
    switch (kind) {
        case Kind::kParkour:
            cr->raceType = race_code::kParkour;
            cr->val2Stars = cp->time2Stars;
            cr->val3Stars = cp->time3Stars;
            break;
        case Kind::kCheckpoint:
            cr->timeToComplete = cp->raceCompletionTime;
            cr->val2Stars = cp->time2Stars;
            cr->val3Stars = cp->time3Stars;
            cr->raceType = race_code::kCheckpoint;
            break;
        case Kind::kAIRace:
            cr->timeToComplete = cp->raceCompletionTime;
            // The star values of an AI race are cut to whole numbers, so 2.9 becomes 2.
            cr->val2Stars = std::trunc(cp->time2Stars);
            cr->val3Stars = std::trunc(cp->time3Stars);
            cr->raceType = race_code::kAIRace;
            break;
    }
    cr->ConfirmRaceStart();
}

}  // namespace races
