#pragma once
// Drives one AI bike along an AI_Path: every frame it writes steering and throttle into the
// bike's BikeControl, which then rides like a player's bike. It obeys the nodes' speed
// instructions, advances its race manager's timer, counts the rider's route markers it passes,
// and puts the bike back on the route when it is stuck or has fallen.

#include <cstdint>
#include <string_view>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace vehicle {
class BikeControl;
}

namespace ai {

class AI_Path;
class AI_Bike_Settings;
class Node_Speed_Info;

class AI_Movement : public engine::Cloneable<AI_Movement> {
public:
    /// Tag of the rider's route markers.
    static constexpr std::string_view kPlayerPathTag = "Player_Path";
    /// At or below this speed (km/h) the stuck timer runs.
    static constexpr float kStuckSpeed = 2;
    /// A Decrease node's braking ends at this share of the speed limit.
    static constexpr float kReleaseShare = 0.2f;

    /// The AI's own bike, taken from its object at start.
    engine::Ref<vehicle::BikeControl> myBC;
    /// The route being ridden.
    engine::Ref<AI_Path> myPath;
    /// Difficulty table on the same object.
    engine::Ref<AI_Bike_Settings> abs;
    /// Difficulty level, 1-based index into abs.difficultyLevels.
    int Skill = 1;
    int startIndex = 0;
    /// Number of route nodes; reaching this index ends the ride.
    int endIndex = 0;
    int currentIndex = 0;
    /// currentIndex at the previous reset.
    int lastCurrentIndex = 0;
    engine::Ref<engine::GameObject> curTarget;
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
    /// Rides only while true.
    bool startRacing = true;
    bool completedRace = false;
    /// Progress along the rider's route markers.
    int positionIndex = 0;
    /// Log the nodes reached; also skips a node passed without reaching it.
    bool enablePositionLogging = false;

    /// Back on the route at the node before the target, facing it.
    void ResetPosition();
    /// Stopped, on the current node, facing the next.
    void ResetAiBikeForStaringRace();
    /// The bike is fallDistance or more above or below its target node.
    bool requireReseting() const;
    /// Destroys this bike's object half a second later.
    void InvokeDestroy();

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
};

}  // namespace ai
