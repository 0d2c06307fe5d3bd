#pragma once
// Activates the chosen bike at the start of the riding scene and starts the chosen level.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "vehicle/current_bike.h"

namespace vehicle {
class BikeControl;
}
namespace cameras {
class BikeCamera;
}

namespace races {

class Checkpoint_Resetter;
class World_Objects_Manager;

class Car_Selection final : public engine::Cloneable<Car_Selection, vehicle::CurrentBike> {
public:
    /// Editor: the rider's bikes, indexed by bike choice.
    std::vector<engine::Ref<vehicle::BikeControl>> allBikes;
    // currentBike, the bike being ridden (empty when allBikes has none), is published by the base.
    /// That bike's race manager (on it or below it).
    engine::Ref<Checkpoint_Resetter> currentBikeCR;
    /// Editor default; the cross-scene holder's choice when there is one.
    int32_t selectedBike = 0;
    /// Game mode number (0 free ride … 3 AI race); editor default, or the holder's.
    int32_t selectedMode = 0;
    /// Editor: the bike follow camera.
    engine::Ref<cameras::BikeCamera> theBikeCaM;
    /// The start positions' owner on the same object, taken at start.
    engine::Ref<World_Objects_Manager> wom;

    /// Rides the next bike of the list (after the last comes the first).
    void ChangeBike();
    /// Hides the start positions and starts checkpoint level `i`.
    void CustomStart_CheckpointLevel(int i);
    void ConfirmRaceStart();
    void RejectRaceStart();
    void ResetCurrentVehicle();
    bool PutBikeOnFixedPosition(vehicle::BikeControl& bike, engine::Vec3 pos,
                                engine::Vec3 euler) override;
    vehicle::RaceStatus CurrentRaceStatus() const override;
    bool CallRaceOperation(std::string_view name) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "Car_Selection"; }

private:
    void ActivateSelectedBike();
    void PointCamera();
};

}  // namespace races
