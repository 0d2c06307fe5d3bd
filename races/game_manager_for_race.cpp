/*
 * Enabling the component builds a whole race in one pass: the listed bikes lose control, an
 * opponent template is picked, the rider's bike is stopped and placed, and a copy of the template
 * is readied on the AI route. The bike found in the rider step is kept in thePlayerBike and used
 * by the opponent step, so that order matters. The rider's and the opponent's race managers point
 * at each other's bike through AIRacer, and the next build follows that link to retire the old
 * opponent. Both bikes then wait without control until Beginmatch.
 */
#include "races/game_manager_for_race.h"

#include <string>

#include "cameras/bike_camera.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "races/ai_race_rider.h"
#include "races/car_selection.h"
#include "races/checkpoint_resetter.h"
#include "races/player_position.h"
#include "races/route_chain.h"
#include "vehicle/bike_control.h"

namespace races {
namespace {
// The opponent's copy goes under this object, beside the rider's bikes.
constexpr std::string_view kBikesParent = "All Bikes";

// Clears linear and angular motion so that nothing carries over from earlier riding. The rider's
// body is left kinematic and the opponent's is not; a bike without a Rigidbody is skipped.
void Stop(engine::GameObject& bike, bool kinematic) {
    if (auto* rb = bike.GetComponent<engine::Rigidbody>()) {
        rb->SetVelocity({});
        rb->SetAngularVelocity({});
        rb->is_kinematic = kinematic;
    }
}
}  // namespace

// Switches the opponent templates off as well, since they serve as sources for Instantiate;
// AIBikeReset activates the copy it makes.
void GameManagerForRace::OnEnable() {
    if (theCRS)
        for (auto& bike : theCRS->allBikes) {
            if (!bike)
                continue;
            bike->activeControl = false;
            if (bike->theCR)
                bike->theCR->raceTimer = 0;
        }
    for (auto& o : opponents)
        if (o)
            o->SetActive(false);
    // A new opponent for every start, retries included.
    const int count = static_cast<int>(opponents.size());
    // A fixed choice counts only while it is a valid index: with three templates, 1 is taken as it
    // stands, while −1 or 3 leads to a draw from 0 to 2. An empty list gives 0 without drawing,
    // because a distribution from 0 to −1 is undefined; AIBikeReset then logs that index and
    // stops.
    if (opponentChoice >= 0 && opponentChoice < count)
        opponent_Index = opponentChoice;
    else
        opponent_Index = count == 0 ? 0 : std::uniform_int_distribution<int>(0, count - 1)(draw_);
    StartRace();
}

// The rider goes first: PlayerBikeReset sets thePlayerBike and retires the opponent still linked
// in AIRacer, and AIBikeReset then overwrites that link with the new one.
void GameManagerForRace::StartRace() {
    engine::Log::Info("Enter");
    PlayerBikeReset(0, Race_Level);
    AIBikeReset(opponent_Index, Race_Level);
}

// The result points into allLevels, so it must not be kept across a change to that vector. Both
// callers use it within one call.
const levels* GameManagerForRace::Record(int RaceLevel) const {
    if (RaceLevel < 0 || RaceLevel >= static_cast<int>(allLevels.size())) {
        engine::Log::Error("No AI race record " + std::to_string(RaceLevel));
        return nullptr;
    }
    return &allLevels[static_cast<size_t>(RaceLevel)];
}

void GameManagerForRace::PlayerBikeReset(int /*playerBikeIndex*/, int RaceLevel) {
    engine::Log::Info("Enter");
    const levels* record = Record(RaceLevel);
    // Assigned before the checks, so a missing selection or current bike also empties a reference
    // left from an earlier race.
    thePlayerBike = theCRS ? theCRS->currentBike.get() : nullptr;
    vehicle::BikeControl* bike = thePlayerBike.get();
    if (!record || !bike)
        return;
    bike->speed = 0;
    Stop(bike->game_object(), true);
    Checkpoint_Resetter* cr = bike->theCR.get();
    // The opponent of an earlier race goes.
    if (cr && cr->AIRacer) {
        engine::GameObject& old = cr->AIRacer->game_object();
        if (auto* rider = old.GetComponent<AIRaceRider>())
            rider->InvokeDestroy();
        old.SetActive(false);
    }
    auto* tracker = bike->game_object().GetComponent<playerPosition>();
    if (tracker) {
        tracker->referencePath = record->Player_Race_Path;
        tracker->SetEnabled(true);
    }
    if (theCamera) {
        theCamera->target = &bike->game_object();
        theCamera->BikerMan = bike->bikeSetting.bikerMan;
        theCamera->cameraSwitchView = bike->bikeSetting.cameraSwitchView;
    }
    if (theCRS)
        theCRS->currentBike = bike;
    // InitializeValues works out the heading and places the bike from these two indices, so they
    // are written first. A start point of 0 on a route of 40 nodes gives 0 and 40: the bike stands
    // on node 0 and faces node 2.
    if (tracker && record->Player_Race_Path) {
        tracker->startIndex = record->startPoint;
        tracker->endIndex = static_cast<int32_t>(record->Player_Race_Path->nodes.size());
        record->Player_Race_Path->game_object().SetActive(true);
        tracker->InitializeValues();
    }
    if (cr) {
        cr->raceTimer = 0;
        cr->reachTime = 0;
        cr->raceTimer1 = 0;
    }
    bike->game_object().SetActive(true);
}

void GameManagerForRace::AIBikeReset(int bike_Index, int RaceLevel) {
    const levels* record = Record(RaceLevel);
    // The index is tested before it is used on the list, and everything is checked before
    // Instantiate, so a refused request leaves no copy behind in the world.
    if (!record || bike_Index < 0 || bike_Index >= static_cast<int>(opponents.size()) ||
        !opponents[static_cast<size_t>(bike_Index)] || !record->Ai_Race_Path) {
        engine::Log::Error("No opponent " + std::to_string(bike_Index) + " for AI race " +
                           std::to_string(RaceLevel));
        return;
    }
    RouteChain& path = *record->Ai_Race_Path;
    const int count = static_cast<int>(path.nodes.size());
    engine::GameObject& copy = world().Instantiate(*opponents[static_cast<size_t>(bike_Index)],
                                                   world().Find(kBikesParent));
    engine::Log::Info("Race level" + std::to_string(RaceLevel) + std::to_string(count));
    auto* rider = copy.GetComponent<AIRaceRider>();
    auto* control = copy.GetComponent<vehicle::BikeControl>();
    // Without both components the copy can be neither steered nor linked, so it is destroyed here
    // and RaceOpponent keeps its former value.
    if (!rider || !control) {
        engine::Log::Error("Opponent " + copy.name + " has no AI rider or drive controller");
        world().Destroy(copy);
        return;
    }
    if (record->opponentSkill > 0)
        rider->Skill = record->opponentSkill;
    rider->startIndex = record->startPoint;
    rider->endIndex = count;
    // Both flags hold the opponent at the start; Beginmatch sets them again.
    rider->startRacing = false;
    control->isAIControlled = false;
    control->speed = 0;
    Stop(copy, false);
    rider->myPath = path;
    rider->currentIndex = 0;
    Checkpoint_Resetter* copy_cr = control->theCR.get();
    if (copy_cr) {
        copy_cr->raceTimer = 0;
        copy_cr->reachTime = 0;
    }
    // An empty route leaves the rider without a target, because front() on an empty vector is
    // undefined.
    rider->curTarget = count > 0 ? path.nodes.front().get() : nullptr;
    // Skill, route and first target are in place before the copy is activated and its rider is
    // reset.
    copy.SetActive(true);
    rider->ResetAiBikeForStaringRace();
    rider->positionIndex = 0;
    if (copy_cr)
        copy_cr->checkpointsCollected = 0;
    rider->completedRace = false;
    if (copy_cr)
        copy_cr->AIRacer = thePlayerBike;
    // With thePlayerBike empty the opponent still exists, but no rider's manager refers to it.
    RaceOpponent = copy;
    if (thePlayerBike && thePlayerBike->theCR)
        thePlayerBike->theCR->AIRacer = control;
}

// Gives the opponent its AI drive and the rider the control that OnEnable took away. Each side is
// handled on its own, so a race with no opponent still releases the rider.
void GameManagerForRace::Beginmatch() {
    if (RaceOpponent) {
        if (auto* rider = RaceOpponent->GetComponent<AIRaceRider>()) {
            rider->startRacing = true;
            rider->ResetPosition();
        }
        if (auto* control = RaceOpponent->GetComponent<vehicle::BikeControl>())
            control->isAIControlled = true;
    }
    if (thePlayerBike)
        thePlayerBike->activeControl = true;
}

// Covers the references inside the level records too, also the ones this class does not use
// itself. A new Ref field in levels or in the manager needs its own line here.
void GameManagerForRace::RemapRefs(const engine::RefRemap& remap) {
    remap.Apply(theCRS);
    remap.Apply(theCamera);
    for (auto& record : allLevels) {
        remap.Apply(record.obstacles);
        remap.Apply(record.ScrollingObjects);
        remap.Apply(record.Player_Race_Path);
        remap.Apply(record.Ai_Race_Path);
    }
    for (auto& o : opponents) remap.Apply(o);
    remap.Apply(thePlayerBike);
    remap.Apply(RaceOpponent);
}

}  // namespace races
