#pragma once
// The garage's choice of mode, level and bike, carried into the riding scene.

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "races/game_modes.h"
#include "services/level_choice.h"

namespace races {

class InterLevelInfo final : public engine::Cloneable<InterLevelInfo, services::LevelChoice> {
public:
    /// The one live holder; empty before the first is created.
    static inline engine::Ref<InterLevelInfo> instance;

    /// Index into the riding scene's bike list.
    int32_t BikeChoice = 0;
    /// Global level number 0 … 34.
    int32_t levelChoice = 0;
    gameModes gameMode = gameModes::freeRoam;

    void Awake() override;
    bool RaceChosen() const override { return gameMode != gameModes::freeRoam; }
    std::string_view type_name() const override { return "InterLevelInfo"; }
};

}  // namespace races
