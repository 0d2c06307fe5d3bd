#pragma once
// Hands the rider's bike to the AI rider: once the riding scene has a current bike, the bike
// rides the chosen level's route, or in free ride route `routeName` (an AI_Path object of that
// name), at difficulty `Skill`. It waits while a race counts down and lets go at the route's
// end. Lives across scene loads, so it can be set up before the riding scene starts.

#include <string>
#include <string_view>

#include "ai/ai_movement.h"
#include "content/route_builder.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace races {
class Car_Selection;
}
namespace vehicle {
class BikeControl;
}

namespace content {

class Autopilot : public engine::Cloneable<Autopilot> {
public:
    /// Name of the route's object ridden in free ride.
    std::string routeName;
    int Skill = kFullSkill;
    /// Top speed on a parkour course, bike speed units: its jumps are built for a rider who
    /// picks a speed, and flat out a bike flies past its landings.
    float parkourSpeed = 80;

    /// The AI rider on the bike once it has been handed over; empty before.
    const ai::AI_Movement* rider() const { return rider_.get(); }

    void Update() override;
    std::string_view type_name() const override { return "Autopilot"; }

private:
    engine::Ref<ai::AI_Movement> rider_;
    engine::Ref<races::Car_Selection> selection_;
    engine::Ref<vehicle::BikeControl> bike_;
    // A race's countdown held the bike last frame.
    bool held_ = false;
};

}  // namespace content
