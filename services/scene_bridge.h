#pragma once
// Sits in the start scene and loads the garage a fixed time after it starts.

#include <string_view>

#include "engine/component.h"
#include "engine/routine.h"

namespace services {

class SceneBridge : public engine::Cloneable<SceneBridge> {
public:
    /// Seconds of game time before the garage loads.
    static constexpr float kWait = 6;
    /// Build index of the garage.
    static constexpr int kGarageScene = 1;

    void Start() override;
    std::string_view type_name() const override { return "SceneBridge"; }

private:
    engine::Routine LoadGarage();
};

}  // namespace services
