#pragma once
// Hands the rider's bike to the AI rider: once the riding scene has a current bike, the bike
// rides route `routeName` (an AI_Path object of that name) at difficulty `Skill`. Lives across
// scene loads, so it can be set up before the riding scene starts.

#include <string>
#include <string_view>

#include "ai/ai_movement.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace races {
class Car_Selection;
}
namespace vehicle {
class BikeControl;
}

namespace content {

class Autopilot : public engine::Cloneable<Autopilot> {
public:
    /// Name of the route's object; a level's route or, in free ride, the district's longest.
    std::string routeName;
    int Skill = 3;

    /// The AI rider on the bike once it has been handed over; empty before.
    const ai::AI_Movement* rider() const { return rider_.get(); }

    void Update() override;
    std::string_view type_name() const override { return "Autopilot"; }

private:
    engine::Ref<ai::AI_Movement> rider_;
    engine::Ref<races::Car_Selection> selection_;
    engine::Ref<vehicle::BikeControl> bike_;
};

}  // namespace content
