#pragma once
// The best finishing time of every level, kept in the store, and which levels are open: a level
// opens once the level before it has a time; the first level of each mode is always open. One
// live instance, kept across scene loads, shared by the level select and the race results.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class KeyValueStore;
}

namespace races {

class Best_Times : public engine::Cloneable<Best_Times> {
public:
    /// The live store; empty before the first is created.
    static inline engine::Ref<Best_Times> instance;

    /// Store key of each level's time, index = global level number.
    std::vector<std::string> allPPfs;
    /// Seconds, one per key; 0 means never finished. Filled by GetTimes.
    std::vector<float> allTimes;
    /// One per key; true when the level cannot be chosen. Filled by GetTimes.
    std::vector<bool> allLocked;

    Best_Times();

    /// Reloads the times from the store and works out the locks again.
    void GetTimes();
    /// Stores `time` seconds as the best of level `levelNumber` (0 … 34) and reloads; a level
    /// outside the table is refused with an error line.
    void SetTimeForLevel(int levelNumber, float time);
    /// Every level back to never finished.
    void ClearAllTimeData();

    void Awake() override;
    void Start() override;
    /// Developer key: Left Shift with 5 clears every time.
    void Update() override;
    std::string_view type_name() const override { return "Best_Times"; }

private:
    engine::KeyValueStore* store() const;
    bool live() const { return instance.get() == this; }
};

}  // namespace races
