/*
 * Puts one bike of the list under the rider's control and passes the chosen level to the start
 * positions' owner. Awake activates a bike early; Start reads the cross-scene holder again, points
 * the camera and starts the mode. Later bike changes repeat the same activate-then-point-camera
 * sequence. Race buttons are forwarded to the race manager found with the active bike and do
 * nothing while there is none.
 */
#include "races/car_selection.h"

#include <string>

#include "cameras/bike_camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/operation_table.h"
#include "engine/world.h"
#include "races/checkpoint_resetter.h"
#include "races/game_modes.h"
#include "races/inter_level_info.h"
#include "races/world_objects_manager.h"
#include "vehicle/bike_control.h"

namespace races {
namespace {
// The developer shortcut starts checkpoint levels from here on.
constexpr int kShortcutFirstLevel = 10;
}  // namespace

void Car_Selection::Awake() {
    if (InterLevelInfo::instance)
        selectedBike = InterLevelInfo::instance->BikeChoice;
    ActivateSelectedBike();
    // A lost race sets this scale to 0, so riding begins from a known value.
    world().time().time_scale = 1;
}

void Car_Selection::ActivateSelectedBike() {
    if (allBikes.empty())
        return;
    // A choice the list cannot serve, such as 5 with three bikes, falls back to bike 0 instead of
    // indexing past the end.
    if (selectedBike < 0 || selectedBike >= static_cast<int>(allBikes.size())) {
        engine::Log::Error("No bike " + std::to_string(selectedBike) + ", riding bike 0");
        selectedBike = 0;
    }
    // All bikes go off before one goes on, so the previous bike keeps neither control nor
    // visibility. Empty entries are skipped.
    for (auto& bike : allBikes) {
        if (!bike)
            continue;
        bike->activeControl = false;
        bike->game_object().SetActive(false);
    }
    // Both references change together. If the chosen entry is empty, the old race manager must not
    // go on receiving the race buttons.
    currentBike = allBikes[static_cast<size_t>(selectedBike)];
    currentBikeCR = nullptr;
    if (!currentBike)
        return;
    currentBike->activeControl = true;
    currentBike->game_object().SetActive(true);
    currentBikeCR = currentBike->game_object().GetComponentInChildren<Checkpoint_Resetter>(true);
}

void Car_Selection::PointCamera() {
    if (theBikeCaM && currentBike)
        theBikeCaM->ChangerBikeTarget(*currentBike);
}

void Car_Selection::Start() {
    if (!wom)
        wom = game_object().GetComponent<World_Objects_Manager>();
    if (wom)
        wom->DisableAllRaceObject(false);
    InterLevelInfo* holder = InterLevelInfo::instance.get();
    int level = 0;
    if (holder) {
        // Covers a holder whose choice differs from what Awake used; with an equal choice the
        // bikes are not switched off and on again.
        if (selectedBike != holder->BikeChoice) {
            selectedBike = holder->BikeChoice;
            ActivateSelectedBike();
        }
        selectedMode = static_cast<int32_t>(holder->gameMode);
        level = holder->levelChoice;
        // Modes 1 to 3 start a chosen level, so the start positions are hidden; free ride, mode 0,
        // leaves them alone.
        if (selectedMode >= 1 && selectedMode <= 3 && wom)
            wom->ShowAllStartPositions(false);
    } else {
        // Without the garage's choice, the first level of the editor's mode.
        switch (static_cast<gameModes>(selectedMode)) {
            case gameModes::parkour:
                level = kFirstParkourLevel;
                break;
            case gameModes::checkpoint:
                level = kFirstCheckpointLevel;
                break;
            case gameModes::AIRace:
                level = kFirstAIRaceLevel;
                break;
            default:
                break;
        }
    }
    PointCamera();
    if (!wom)
        return;
    switch (static_cast<gameModes>(selectedMode)) {
        case gameModes::AIRace:
            // No bike may be ridden yet; the race manager's countdown gives control back to its
            // own bike.
            for (auto& bike : allBikes)
                if (bike)
                    bike->activeControl = false;
            wom->StartAIRace(level);
            break;
        case gameModes::parkour:
            wom->StartParkour(level);
            break;
        case gameModes::checkpoint:
            wom->StartCheckpoint(level);
            break;
        default:
            break;
    }
}

void Car_Selection::Update() {
    const engine::Input& input = world().input();
    if (input.GetKeyDown(engine::Key::kF5))
        ChangeBike();
    if (input.GetKey(engine::Key::kLeftShift)) {
        for (int d = 0; d <= 9; ++d) {
            // Relies on the digit keys being consecutive in Key. Left Shift with 3 starts level 10
            // + 3 = 13.
            auto key = static_cast<engine::Key>(static_cast<int>(engine::Key::k0) + d);
            if (input.GetKeyDown(key))
                CustomStart_CheckpointLevel(kShortcutFirstLevel + d);
        }
    }
}

void Car_Selection::ChangeBike() {
    if (allBikes.empty())
        return;
    // The remainder wraps the index: with three bikes, 2 is followed by 0.
    selectedBike = (selectedBike + 1) % static_cast<int>(allBikes.size());
    ActivateSelectedBike();
    PointCamera();
}

void Car_Selection::CustomStart_CheckpointLevel(int i) {
    if (!wom)
        return;
    wom->ShowAllStartPositions(false);
    wom->StartCheckpoint(i);
}

void Car_Selection::ConfirmRaceStart() {
    if (currentBikeCR)
        currentBikeCR->ConfirmRaceStart();
}
void Car_Selection::RejectRaceStart() {
    if (currentBikeCR)
        currentBikeCR->RejectRaceStart();
}
void Car_Selection::ResetCurrentVehicle() {
    if (currentBikeCR)
        currentBikeCR->PutVehicleOnLastCheckpoint();
}

bool Car_Selection::PutBikeOnFixedPosition(vehicle::BikeControl& bike, engine::Vec3 pos,
                                           engine::Vec3 euler) {
    // Without a race manager the bike stays where it is, and false tells the caller so.
    if (!bike.theCR)
        return false;
    bike.theCR->PutVehicleOnFixedPosition(pos, euler);
    return true;
}

bool Car_Selection::CallOperation(std::string_view name) {
    // Callers reach these methods by string, so renaming a method must leave its string unchanged.
    static constexpr engine::Operation<Car_Selection> kOperations[] = {
        {"ChangeBike", &Car_Selection::ChangeBike},
        {"ConfirmRaceStart", &Car_Selection::ConfirmRaceStart},
        {"RejectRaceStart", &Car_Selection::RejectRaceStart},
        {"ResetCurrentVehicle", &Car_Selection::ResetCurrentVehicle},
    };
    return engine::CallFromTable(*this, kOperations, name);
}

}  // namespace races
