/*
 * Adds up flight and drift time and notes nitro use for the bike being watched. Update takes the
 * bike from the HUD controller, reads the race status and then feeds the counters, which grow only
 * while the player is in a race.
 */
#include "hud/data_collector.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "hud/in_air_controls.h"
#include "hud/selected_car_ui.h"
#include "vehicle/bike_control.h"
#include "vehicle/current_bike.h"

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

// Angles just below a full turn count as small tilts the other way: 350 passes by the second
// range, while 90 fails.
bool DataCollector::PassesLevelTest(float a) {
    return (a >= 0 && a < 40) || (a > 320 && a <= 360) || (a >= -40 && a < 0);
}

void DataCollector::Update() {
    const Selected_Car_UI* ui = theSCUI.get();
    // The lookup runs only while theIAC is empty, and the bike and its race manager are taken in
    // the same step so that the three belong together.
    if (!theIAC && ui) {
        theIAC = ui->selectedCarIAC;
        theBike = ui->selectedCar;
        theCR = theBike ? theBike->theCR : engine::Ref<races::Checkpoint_Resetter>{};
    }
    const In_Air_Controls* iac = theIAC.get();
    const vehicle::BikeControl* bike = theBike.get();
    if (!iac || !bike)
        return;
    // The race manager sits above the HUD; its ground probe and race flag come through the bike
    // selection, which reports on the bike being ridden.
    const vehicle::RaceStatus race =
        ui && ui->theCS ? ui->theCS->CurrentRaceStatus() : vehicle::RaceStatus{};
    const float dt = world().time().delta();

    // This flag also follows flights outside a race; only the total below needs one.
    airTimersStartNow = !iac->grounded && iac->startAirTimer && !race.colliding;
    if (airTimersStartNow && race.playerInRace)
        totalAirTimeLastRace += dt;

    const engine::Vec3 e = bike->transform().local_euler_angles();
    jumpedSuccessfuly = PassesLevelTest(e.x) && PassesLevelTest(e.z);

    if (bike->driftingNow && race.playerInRace)
        totalDriftTimeLastRace += dt;
    if (bike->shift && race.playerInRace)
        usedNOSLastRace = true;
}

}  // namespace hud
