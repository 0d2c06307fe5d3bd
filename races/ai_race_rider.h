#pragma once
// The AI rider of an opponent bike as the AI race set-up and the race manager see it. The rider
// itself (ai::AI_Movement) derives from this, so the race code, which sits below the AI code,
// prepares, releases and reads it without including ai/.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/handle.h"
#include "races/route_chain.h"

namespace races {

class AIRaceRider : public engine::Component {
public:
    /// The route being ridden.
    engine::Ref<RouteChain> myPath;
    /// Node index where the rider starts.
    int startIndex = 0;
    /// Number of route nodes; reaching this index ends the ride.
    int endIndex = 0;
    /// Index of the node being steered to.
    int currentIndex = 0;
    engine::Ref<engine::GameObject> curTarget;
    /// Rides only while true.
    bool startRacing = true;
    /// The rider reached the end of its route.
    bool completedRace = false;
    /// Progress along the rider's route markers.
    int positionIndex = 0;
    /// Difficulty level, 1-based index into the rider's difficulty table; read when it starts.
    int Skill = 1;

    /// Back on the route at the node before the target, facing it.
    virtual void ResetPosition() = 0;
    /// Stopped, on the current node, facing the next.
    virtual void ResetAiBikeForStaringRace() = 0;
    /// Destroys this bike's object half a second later.
    virtual void InvokeDestroy() = 0;

    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace races
