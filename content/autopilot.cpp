#include "content/autopilot.h"

#include <algorithm>

#include "ai/ai_movement.h"
#include "ai/ai_path.h"
#include "content/route_builder.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "races/car_selection.h"
#include "races/checkpoint_resetter.h"
#include "races/inter_level_info.h"
#include "vehicle/bike_control.h"

namespace content {

void Autopilot::Update() {
    if (!selection_)
        selection_ = world().FindFirst<races::Car_Selection>();
    vehicle::BikeControl* bike = selection_ ? selection_->currentBike.get() : nullptr;
    if (!bike)
        return;
    if (bike_.get() != bike) {
        const races::InterLevelInfo* holder = races::InterLevelInfo::instance.get();
        const std::string name = holder && holder->gameMode != races::gameModes::freeRoam
                                     ? LevelRouteName(holder->levelChoice)
                                     : routeName;
        engine::GameObject* route = world().Find(name);
        auto* path = route ? route->GetComponent<ai::AI_Path>() : nullptr;
        if (!path || path->nodes.size() < 2) {
            engine::Log::Error("Autopilot: no route " + name);
            SetEnabled(false);
            return;
        }
        if (holder && holder->gameMode == races::gameModes::parkour)
            bike->bikeSetting.LimitForwardSpeed =
                std::min(bike->bikeSetting.LimitForwardSpeed, parkourSpeed);
        EquipAIRider(bike->game_object(), *path, Skill);
        rider_ = bike->game_object().GetComponent<ai::AI_Movement>();
        bike_ = bike;
        engine::Log::Info("Autopilot rides " + name + " (" + std::to_string(path->nodes.size()) +
                          " nodes)");
    }
    // The bike selection hands the controls back to the rider whenever it shows a bike. A race's
    // countdown holds the bike; at the route's end the AI lets go and the bike rolls to a stop.
    const races::Checkpoint_Resetter* cr = bike->theCR.get();
    const bool held = cr && cr->playerInRace && !cr->startRecordingTime;
    bike->activeControl = false;
    if (rider_) {
        // Released at a race's go as the opponent is: back on the route's start, heading on.
        if (held_ && !held)
            rider_->ResetPosition();
        rider_->startRacing = !held;
    }
    held_ = held;
    bike->isAIControlled = !held && (!rider_ || !rider_->completedRace);
}

}  // namespace content
