#pragma once
// The AI race set-up: places the rider and creates the opponent on the level's routes.
// The race manager enables it after setting Race_Level; enabling it builds the race.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class GameObject;
}
namespace vehicle {
class BikeControl;
}
namespace cameras {
class BikeCamera;
}

namespace races {

class Car_Selection;
class RouteChain;

/// One AI race; only startPoint and the two paths are read by the game.
struct levels {
    std::string name;
    /// Route node where both riders start.
    int32_t startPoint = 0;
    int32_t endPoint = 0;
    engine::Ref<engine::GameObject> obstacles;
    engine::Ref<engine::GameObject> ScrollingObjects;
    /// The rider's route (its markers) and the opponent's route.
    engine::Ref<RouteChain> Player_Race_Path;
    engine::Ref<RouteChain> Ai_Race_Path;
    /// The opponent's difficulty in this race (its Skill); 0 keeps the template's own.
    int32_t opponentSkill = 0;
    int32_t reward3 = 0;
    int32_t reward2 = 0;
    int32_t reward1 = 0;
};

class GameManagerForRace final : public engine::Cloneable<GameManagerForRace> {
public:
    /// Editor: the rider's bikes and current bike.
    engine::Ref<Car_Selection> theCRS;
    /// Editor: the bike follow camera.
    engine::Ref<cameras::BikeCamera> theCamera;
    /// Editor: one record per AI race.
    std::vector<levels> allLevels;
    /// Editor: opponent bike templates.
    std::vector<engine::Ref<engine::GameObject>> opponents;
    int32_t opponent_Index = 0;
    /// Template of every opponent from now on, for a repeatable race; −1 draws one for each start.
    int32_t opponentChoice = -1;
    /// The rider's bike in this race; empty before one is built.
    engine::Ref<vehicle::BikeControl> thePlayerBike;
    /// The opponent created for this race; empty before one is built.
    engine::Ref<engine::GameObject> RaceOpponent;
    /// Index into allLevels of this race; set before the component is enabled.
    int32_t Race_Level = 0;

    /// Places the rider and creates the opponent.
    void StartRace();
    /// Places the rider on the start of record `RaceLevel`'s route (the index is not used).
    void PlayerBikeReset(int playerBikeIndex, int RaceLevel);
    /// Copies template `bike_Index` as the opponent and readies it on record `RaceLevel`.
    void AIBikeReset(int bike_Index, int RaceLevel);
    /// Releases the opponent and the rider at the end of the countdown.
    void Beginmatch();

    void OnEnable() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    /// Restarts the opponent draw from `seed`: a headless ride draws the same opponents each
    /// run, so its report is the same.
    void SeedOpponentDraw(uint32_t seed) { draw_.seed(seed); }

    std::string_view type_name() const override { return "GameManagerForRace"; }

private:
    // The record `RaceLevel`, or null (logged) when there is none.
    const levels* Record(int RaceLevel) const;
    std::minstd_rand draw_{std::random_device{}()};
};

}  // namespace races
