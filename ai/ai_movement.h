#pragma once
// Drives one AI bike along an AI_Path: every frame it writes steering and throttle into the
// bike's BikeControl, which then rides like a player's bike. It obeys the nodes' speed
// instructions, advances its race manager's timer, counts the rider's route markers it passes,
// and puts the bike back on the route when it is stuck or has fallen.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "races/ai_race_rider.h"

namespace vehicle {
class BikeControl;
}

namespace ai {

class AI_Bike_Settings;
class Node_Speed_Info;

class AI_Movement : public engine::Cloneable<AI_Movement, races::AIRaceRider> {
public:
    /// Tag of the rider's route markers.
    static constexpr std::string_view kPlayerPathTag = races::kPlayerPathTag;
    /// At or below this speed (km/h) the stuck timer runs.
    static constexpr float kStuckSpeed = 2;
    /// A Decrease node's braking ends at this share of the speed limit.
    static constexpr float kReleaseShare = 0.2f;

    /// The AI's own bike, taken from its object at start.
    engine::Ref<vehicle::BikeControl> myBC;
    /// Difficulty table on the same object.
    engine::Ref<AI_Bike_Settings> abs;
    /// currentIndex at the previous reset.
    int lastCurrentIndex = 0;
    /// The target node in the bike's local frame.
    engine::Vec3 turningAngle;
    float temp_nodeFollowDistance = 0.1f;
    float nodeFollowDistance = 0.1f;
    /// Reach radius for a target behind the bike.
    float temp_maxLeavableDist = 10;
    float maxLeavableDist = 10;
    /// Throttle command: 1 full throttle, −1 brake.
    float speed = 0.1f;
    /// The bike's forward speed limit, km/h.
    float maxAllowedSpeed = 0;
    /// Height away from the target node beyond which the bike is put back, metres.
    float fallDistance = 0;
    /// Stuck timeout and its countdown, seconds.
    float waitTime = 0;
    float timer = 0;
    bool useSpeedUp = true;
    bool useSpeedDown = true;
    /// Log the nodes reached; also skips a node passed without reaching it.
    bool enablePositionLogging = false;

    // myPath, startIndex, endIndex, currentIndex, curTarget, startRacing, completedRace,
    // positionIndex and Skill (1-based into abs.difficultyLevels) come with the race-facing base.
    void ResetPosition() override;
    void ResetAiBikeForStaringRace() override;
    void InvokeDestroy() override;
    /// The bike is fallDistance or more above or below its target node.
    bool requireReseting() const;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void RemapRefs(const engine::RefRemap& remap) override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "AI_Movement"; }

private:
    // Node `index` of the route, or null when the route has none there.
    engine::GameObject* NodeAt(int index) const;
    // Stands the bike at node `at` (lifted by `lift`) facing node `toward`, or along the last
    // leg where the route ends.
    void PlaceAt(int at, int toward, engine::Vec3 lift = {});
    // The Increase and Decrease instructions of a node reached or passed.
    void ObeySpeedInfo(const Node_Speed_Info& info);
    // Metres along the route from node `index` to the first braking node at or after it.
    float BrakingNodeAhead(int index);
    // For each node, the metres to the first braking node at or after it; built on first use.
    std::vector<float> braking_ahead_;
};

}  // namespace ai
