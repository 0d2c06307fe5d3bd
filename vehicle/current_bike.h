#pragma once
// The bike the rider is on, as the bike selection publishes it. The selection
// (races::Car_Selection) derives from this, so the HUD, cameras and services, which sit below the
// race code, find it as a CurrentBike and never include races/.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace vehicle {

class BikeControl;

class CurrentBike : public engine::Component {
public:
    /// The bike being ridden; empty when there is none.
    engine::Ref<BikeControl> currentBike;

    /// Puts `bike` at `pos` facing `euler` through its race manager; false (and nothing done)
    /// when it has none.
    virtual bool PutBikeOnFixedPosition(BikeControl& bike, engine::Vec3 pos,
                                        engine::Vec3 euler) = 0;
};

}  // namespace vehicle
