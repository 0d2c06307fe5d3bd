#pragma once
// The bike the rider is on, as the bike selection publishes it. The selection
// (races::Car_Selection) derives from this, so the HUD, cameras and services, which sit below the
// race code, find it as a CurrentBike and never include races/.

#include <cstdint>
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace vehicle {

class BikeControl;

/// What the HUD needs to know of the race the rider is in.
struct RaceStatus {
    /// The current bike's race manager is inside a race.
    bool playerInRace = false;
    /// Game mode number: 0 free ride, 1 checkpoint, 2 parkour, 3 AI race.
    int32_t selectedMode = 0;
    /// The chosen level (global number), 0 without one.
    int32_t levelChoice = 0;
    /// Every checkpoint of the running course has been collected.
    bool onLastCheckpoint = false;
    /// The race manager's ground probe under the bike touches something.
    bool colliding = false;
};

class CurrentBike : public engine::Component {
public:
    /// The bike being ridden; empty when there is none.
    engine::Ref<BikeControl> currentBike;

    /// Puts `bike` at `pos` facing `euler` through its race manager; false (and nothing done)
    /// when it has none.
    virtual bool PutBikeOnFixedPosition(BikeControl& bike, engine::Vec3 pos,
                                        engine::Vec3 euler) = 0;
    virtual RaceStatus CurrentRaceStatus() const = 0;
    /// Runs the race manager operation `name` of the current bike; false when there is no
    /// manager or it has no such operation.
    virtual bool CallRaceOperation(std::string_view name) = 0;
};

}  // namespace vehicle
