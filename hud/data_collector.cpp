#include "hud/data_collector.h"

namespace hud {

void DataCollector::Awake() {
    _instance = this;
}

void DataCollector::ResetCounters() {
    noOfResets = 0;
    totalAirTimeLastRace = 0;
    totalDriftTimeLastRace = 0;
    tookDamageLastRace = false;
    usedNOSLastRace = false;
}

}  // namespace hud
