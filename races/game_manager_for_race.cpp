#include "races/game_manager_for_race.h"

#include "vehicle/bike_control.h"

namespace races {

// The opponent's release joins with the AI rider; the rider's own bike is released here.
void GameManagerForRace::Beginmatch() {
    if (thePlayerBike)
        thePlayerBike->activeControl = true;
}

}  // namespace races
