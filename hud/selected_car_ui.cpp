#include "hud/selected_car_ui.h"

#include "engine/game_object.h"
#include "engine/operation_table.h"
#include "hud/in_air_controls.h"
#include "vehicle/bike_control.h"
#include "vehicle/current_bike.h"

namespace hud {
namespace {
void ShowAll(const std::vector<Selected_Car_UI::Panel>& panels, bool flag) {
    for (auto& p : panels)
        if (p)
            p->SetActive(flag);
}
}  // namespace

void Selected_Car_UI::Start() {
    if (!theCS)
        theCS = game_object().GetComponent<vehicle::CurrentBike>();
    TakeCurrentBike();
}

void Selected_Car_UI::Update() {
    TakeCurrentBike();
}

void Selected_Car_UI::TakeCurrentBike() {
    if (!theCS)
        return;
    selectedCar = theCS->currentBike;
    if (selectedCar && !(tempCar == selectedCar.get())) {
        tempCar = selectedCar;
        selectedCarIAC = selectedCar->game_object().GetComponent<In_Air_Controls>();
    }
}

void Selected_Car_UI::ShowCheckpointUI(bool flag) {
    ShowAll(allCheckpointModeUI, flag);
}
void Selected_Car_UI::ShowParkourUI(bool flag) {
    ShowAll(allParkoutUI, flag);
}
void Selected_Car_UI::ShowDriftUI(bool flag) {
    ShowAll(allDriftModeUI, flag);
}

void Selected_Car_UI::StopControls(bool flag) {
    if (!selectedCar) {
        if (!theCS)
            theCS = game_object().GetComponent<vehicle::CurrentBike>();
        if (theCS)
            selectedCar = theCS->currentBike;
    }
    stopSelectedCar = flag;
}

void Selected_Car_UI::ExtremeReset() {
    if (!selectedCar)
        TakeCurrentBike();
    if (!selectedCar || !theCS)
        return;
    // Until the road network joins, the nearest road point is taken as the bike's own spot at
    // ground level, facing its heading: a race still rescues to its reset point.
    engine::Transform& bike = selectedCar->transform();
    engine::Vec3 p = bike.position();
    if (!theCS->PutBikeOnFixedPosition(*selectedCar, {p.x, 0, p.z}, bike.euler_angles()))
        return;
    In_Air_Controls* iac = selectedCar->game_object().GetComponent<In_Air_Controls>();
    if (iac)
        iac->ResetAirTimer();
}

bool Selected_Car_UI::CallOperation(std::string_view name) {
    static constexpr engine::Operation<Selected_Car_UI> kOperations[] = {
        {"ExtremeReset", &Selected_Car_UI::ExtremeReset},
    };
    return engine::CallFromTable(*this, kOperations, name);
}

}  // namespace hud
