#pragma once
// Per-race ride statistics of the rider's bike; exactly one in the riding scene.

#include <cstdint>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace vehicle {
class BikeControl;
}
namespace races {
class Checkpoint_Resetter;
}

namespace hud {

class Selected_Car_UI;
class In_Air_Controls;

class DataCollector : public engine::Cloneable<DataCollector> {
public:
    /// The single instance; empty until one is created, and again once it is destroyed.
    static inline engine::Ref<DataCollector> _instance;

    /// Editor: the HUD controller; may be empty.
    engine::Ref<Selected_Car_UI> theSCUI;
    /// The watched bike's air-time component, its bike and race manager.
    engine::Ref<In_Air_Controls> theIAC;
    engine::Ref<vehicle::BikeControl> theBike;
    engine::Ref<races::Checkpoint_Resetter> theCR;

    /// Race counters, cleared when a race is confirmed.
    int32_t noOfResets = 0;
    /// Time in counted flights during the race, seconds.
    float totalAirTimeLastRace = 0;
    /// Time spent drifting during the race, seconds.
    float totalDriftTimeLastRace = 0;
    bool usedNOSLastRace = false;
    bool tookDamageLastRace = false;

    /// A counted flight is in progress.
    bool airTimersStartNow = false;
    /// The bike is level enough for a landing to count.
    bool jumpedSuccessfuly = true;

    /// Clears the race counters.
    void ResetCounters();
    /// A landing with the bike turned `angle` degrees (0 … 360, or −360 … 0) about one axis is
    /// level enough: within 40° of upright either way.
    static bool PassesLevelTest(float angle);

    void Awake() override;
    void Update() override;
    std::string_view type_name() const override { return "DataCollector"; }
};

}  // namespace hud
