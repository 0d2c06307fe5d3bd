#include "content/autopilot.h"

#include "ai/ai_movement.h"
#include "ai/ai_path.h"
#include "content/route_builder.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "races/car_selection.h"
#include "vehicle/bike_control.h"

namespace content {

void Autopilot::Update() {
    if (!selection_)
        selection_ = world().FindFirst<races::Car_Selection>();
    vehicle::BikeControl* bike = selection_ ? selection_->currentBike.get() : nullptr;
    if (!bike)
        return;
    if (bike_.get() != bike) {
        engine::GameObject* route = world().Find(routeName);
        auto* path = route ? route->GetComponent<ai::AI_Path>() : nullptr;
        if (!path || path->nodes.size() < 2) {
            engine::Log::Error("Autopilot: no route " + routeName);
            SetEnabled(false);
            return;
        }
        EquipAIRider(bike->game_object(), *path, Skill);
        rider_ = bike->game_object().GetComponent<ai::AI_Movement>();
        bike_ = bike;
        engine::Log::Info("Autopilot rides " + routeName + " (" +
                          std::to_string(path->nodes.size()) + " nodes)");
    }
    // The bike selection hands the controls back to the rider whenever it shows a bike. At the
    // route's end the AI lets go and the bike rolls to a stop.
    bike->activeControl = false;
    bike->isAIControlled = !rider_ || !rider_->completedRace;
}

}  // namespace content
