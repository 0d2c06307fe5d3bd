#pragma once
// The rider's route tracker in an AI race: counts the route markers the rider's bike rides
// through and hands the progress and the reset point to the bike's race manager. Enabled only
// while an AI race runs.

#include <cstdint>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace vehicle {
class BikeControl;
}

namespace races {

class Checkpoint_Resetter;
class RouteChain;

class playerPosition : public engine::Cloneable<playerPosition> {
public:
    /// The rider's route.
    engine::Ref<RouteChain> referencePath;
    /// Editor: this bike's race manager.
    engine::Ref<Checkpoint_Resetter> theCR;
    /// Next route node the rider is heading for.
    int32_t currentIndex = 0;
    /// Bike height at the last node reached.
    float lastTop = 0;
    /// The bike on the same object, taken at start.
    engine::Ref<vehicle::BikeControl> playerBC;
    /// Start node; number of route nodes.
    int32_t startIndex = 0;
    int32_t endIndex = 0;
    /// The route is ridden towards lower node indices.
    bool reverseRace = false;
    /// The rider's route is finished; further nodes are ignored.
    bool completedRace = false;
    /// Editor: CompleteRace slows the game down.
    bool timedOut = false;

    /// Puts the bike on its start node, facing two nodes on.
    void InitializeValues();
    /// Puts the bike a metre above the node behind it, facing the one ahead.
    void ForcedResetPosition();
    /// Takes the bike from the rider once; with timedOut the game slows to a crawl.
    void CompleteRace();
    void RewardedEndRace();

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void RemapRefs(const engine::RefRemap& remap) override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "playerPosition"; }

private:
    engine::GameObject* NodeAt(int index) const;
    // Moves the bike to node `at` (lifted by `lift` metres) facing node `toward`.
    void PlaceBike(int at, int toward, float lift);
};

}  // namespace races
