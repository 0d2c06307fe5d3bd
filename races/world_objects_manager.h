#pragma once
// Owns the start positions of every level and turns a level number into a race set-up on the
// current bike's race manager.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace engine {
class GameObject;
}

namespace races {

class Car_Selection;
class Checkpoint;

class World_Objects_Manager : public engine::Cloneable<World_Objects_Manager> {
public:
    /// Editor: start positions indexed by global level number; each has its start checkpoint on
    /// its first child.
    std::vector<engine::Ref<engine::GameObject>> allStartPositions;
    /// The bike selection on the same object, taken at creation.
    engine::Ref<Car_Selection> theCS;
    /// The level last started; −1 before any.
    int32_t lastPlayedLevel = -1;

    /// Shows or hides every start position.
    void ShowAllStartPositions(bool flag);
    /// Shows or hides the course of every start position.
    void DisableAllRaceObject(bool flag);
    /// Start level `i` at once, without an offer.
    void StartParkour(int i);
    void StartCheckpoint(int i);
    void StartAIRace(int i);

    void Awake() override;
    std::string_view type_name() const override { return "World_Objects_Manager"; }

private:
    enum class Kind { kParkour, kCheckpoint, kAIRace };
    void StartLevel(int i, Kind kind);
};

}  // namespace races
