#pragma once
// The garage's choice as the services see it. The cross-scene holder (races::InterLevelInfo)
// derives from this, so the services below the race code ask it without including races/.

#include "engine/component.h"

namespace services {

class LevelChoice : public engine::Component {
public:
    /// True when the chosen mode is a race rather than free ride.
    virtual bool RaceChosen() const = 0;
};

}  // namespace services
