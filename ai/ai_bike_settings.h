#pragma once
// The AI difficulty table of one AI bike; the rider uses the record at its Skill − 1.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"

namespace ai {

struct difficultyVariables {
    std::string name;
    /// Seconds the bike may stay at 2 km/h or slower before it is put back on its route.
    float waitTime = 0;
    /// Radius within which a node counts as reached, metres.
    float nodeFollowDistance = 0;
    /// Scale the bike's engine power and tyre stiffness once, when the rider starts.
    float enginePowerMultiplier = 1;
    float tyresStiffnessMultiplier = 1;
    /// Scales the bike's forward speed limit once, when the rider starts, and with it the speed
    /// a braking node slows to: the engine's torque outruns the tyre's grip, so power alone
    /// hardly changes a race.
    float topSpeedMultiplier = 1;
};

class AI_Bike_Settings : public engine::Cloneable<AI_Bike_Settings> {
public:
    std::vector<difficultyVariables> difficultyLevels;

    std::string_view type_name() const override { return "AI_Bike_Settings"; }
};

}  // namespace ai
