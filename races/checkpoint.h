#pragma once
// A start, checkpoint or finish trigger; a start carries its level's race data.
// It reacts only to colliders whose own object carries a race manager.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "races/game_modes.h"

namespace engine {
class GameObject;
}

namespace races {

class Checkpoint_Resetter;

class Checkpoint : public engine::Cloneable<Checkpoint> {
public:
    /// Reward record whose completion reward the start prompt announces.
    int32_t index = 0;
    uses use = uses::RaceStart;
    RaceType race = RaceType::CheckpointRace;
    /// The race's course; hidden while the race is not running. May be empty.
    engine::Ref<engine::GameObject> raceObj;
    /// Time limit of a checkpoint race, seconds.
    float raceCompletionTime = 0;
    /// Finishing times (seconds) at or below which 2 and 3 stars are earned.
    float time2Stars = 0;
    float time3Stars = 0;
    /// Heading of the start prompt.
    std::string raceName;
    /// The race's checkpoints in riding order.
    std::vector<engine::Ref<engine::GameObject>> allCheckpoints;
    /// Spinning parts of the look; each may be empty.
    engine::Ref<engine::GameObject> checkpGraphics1;
    engine::Ref<engine::GameObject> checkpGraphics2;
    engine::Ref<engine::GameObject> checkpGraphics3;
    /// Spin speed, degrees per second.
    float speed = 550;
    /// True while a rider is near.
    bool startEffect = false;
    /// Parkour checkpoints count once per enabling.
    bool collectedOnce = false;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    std::string_view type_name() const override { return "Checkpoint"; }

private:
    static Checkpoint_Resetter* ManagerOf(engine::Collider& other);
    void Offer(Checkpoint_Resetter& cr);
    void EnterFinish(Checkpoint_Resetter& cr);
    // A bike come to rest on the ground in a parkour finish ends its run.
    void StayInParkourFinish(engine::Collider& other);
};

}  // namespace races
