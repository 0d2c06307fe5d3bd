// The race manager's AI race: the rider's progress along the route markers, the wrong-way
// warning, the drift score, the place label, the finish and the loss.
#include <string>

#include "cameras/finish_camera.h"
#include "cameras/zelnor_camera.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "hud/in_air_controls.h"
#include "hud/selected_car_ui.h"
#include "races/ai_race_rider.h"
#include "races/checkpoint_resetter.h"
#include "races/game_manager_for_race.h"
#include "races/game_modes.h"
#include "races/inter_level_info.h"
#include "races/player_position.h"
#include "services/sound_manager.h"
#include "vehicle/bike_control.h"

namespace races {
namespace {
// Metres further from the next checkpoint than the closest the rider came before the wrong-way
// warning shows.
constexpr float kWrongWayMargin = 150;
// Drift score per second of drifting.
constexpr float kDriftRate = 10;
constexpr std::string_view kRiderTag = "Player";

using engine::Show;
}  // namespace

void Checkpoint_Resetter::AIRaceCheckPointCollected(int player_path_index) {
    checkpointsCollected = player_path_index;
    const bool on_course =
        player_path_index >= 0 && player_path_index < static_cast<int>(allCPs.size());
    // Past the last marker there is no checkpoint left to head for.
    checkpointToCollect =
        on_course ? allCPs[static_cast<size_t>(player_path_index)].get() : nullptr;
    if (raceType == race_code::kAIRace && checkpointToCollect)
        minDist =
            engine::Distance(transform().position(), checkpointToCollect->transform().position());
}

void Checkpoint_Resetter::AIRaceStep() {
    if (checkpointToCollect) {
        const float d =
            engine::Distance(transform().position(), checkpointToCollect->transform().position());
        if (d <= minDist)
            minDist = d;
        const bool wrong_way = d > minDist + kWrongWayMargin;
        Show(wrongSideObj, wrong_way);
        if (!wrong_way && parentBike && parentBike->driftingNow)
            driftModeCurrentDrift += world().time().delta() * kDriftRate;
    }
    if (checkpositionTxt)
        checkpositionTxt->text = AIRacePlace() == 1 ? "1/2" : "2/2";
}

int Checkpoint_Resetter::AIRacePlace() const {
    const vehicle::BikeControl* opponent = AIRacer.get();
    if (!opponent)
        return 2;
    const auto* rider = opponent->game_object().GetComponent<AIRaceRider>();
    if (rider && rider->completedRace)
        return 2;
    const Checkpoint_Resetter* other = opponent->theCR.get();
    // A tie counts as first.
    return other && checkpointsCollected < other->checkpointsCollected ? 2 : 1;
}

bool Checkpoint_Resetter::AIRaceFinishReached() {
    if (this_tag == kRiderTag) {
        reachTime = raceTimer;
        GiveRaceCompletePrompt_AiRace();
        return true;
    }
    // The opponent: its finishing time is the rider's race time now. A finish it enters again
    // (put back on its route behind the line) keeps the first time.
    vehicle::BikeControl* rider_bike = AIRacer.get();
    Checkpoint_Resetter* rider_cr = rider_bike ? rider_bike->theCR.get() : nullptr;
    if (rider_cr && rider_cr->raceTimer1 == 0)
        rider_cr->raceTimer1 = rider_cr->raceTimer;
    // It lets go and coasts to a stop.
    if (vehicle::BikeControl* own = myBC.get()) {
        own->speed = 0;
        own->isAIControlled = false;
        if (auto* rb = own->game_object().GetComponent<engine::Rigidbody>()) {
            rb->SetVelocity({});
            rb->is_kinematic = false;
        }
    }
    return false;
}

void Checkpoint_Resetter::GiveRaceCompletePrompt_AiRace() {
    if (gameAlreadyLost)
        return;
    if (raceTimer1 != 0 && raceTimer1 < reachTime) {
        GiveAIRaceLosePrompt();
        return;
    }
    EndRaceWon();
    StopAIRace();
}

void Checkpoint_Resetter::StopAIRace() {
    if (theGMR)
        theGMR->SetEnabled(false);
    if (parentBike)
        if (auto* tracker = parentBike->game_object().GetComponent<playerPosition>())
            tracker->SetEnabled(false);
}

void Checkpoint_Resetter::RemoveOpponent() {
    vehicle::BikeControl* opponent = AIRacer.get();
    if (!opponent)
        return;
    opponent->isAIControlled = false;
    engine::GameObject& bike = opponent->game_object();
    if (auto* rider = bike.GetComponent<AIRaceRider>())
        rider->InvokeDestroy();
    bike.SetActive(false);
}

void Checkpoint_Resetter::GiveAIRaceLosePrompt() {
    BeginLoss();
    InterLevelInfo* holder = InterLevelInfo::instance.get();
    const gameModes mode = holder ? holder->gameMode : gameModes::freeRoam;
    if (mode == gameModes::freeRoam) {
        Show(race_Lose_FR_Drift, true);
    } else if (mode == gameModes::AIRace) {
        if (theSCUI && theSCUI->AI_Level_num_failed_txt)
            theSCUI->AI_Level_num_failed_txt->text = LevelLabel(holder->levelChoice);
        Show(race_LosePrompt_Drift, true);
    }
    EndLoss();
    StopAIRace();
}

void Checkpoint_Resetter::RemapRefs(const engine::RefRemap& remap) {
    // What lies inside the bike; the scene's objects stay shared.
    remap.Apply(myBC);
    remap.Apply(parentBike);
    remap.Apply(AIRacer);
    remap.Apply(finishCamera);
    remap.Apply(theIAC);
    remap.Apply(helper);
    remap.Apply(frozen_bike_);
    // The drive controller sits below the race code and cannot remap its link back here.
    if (myBC && myBC->theCR != this)
        myBC->theCR = this;
}

}  // namespace races
