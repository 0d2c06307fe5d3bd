#pragma once
// The speed display as the settings see it: its unit. The follow camera (cameras::BikeCamera),
// which draws the speed, derives from this, so the settings below it never include cameras/.

#include "engine/component.h"

namespace services {

class Speedometer : public engine::Component {
public:
    /// Show miles per hour (the settings write it).
    bool useMPH = false;
};

}  // namespace services
