/*
 * Keeps one stored time per level and derives the locked levels from those times. The store is the
 * source: a write or a clear goes there first, then GetTimes rebuilds both vectors, leaving them
 * as long as the key list. Start and the clearing shortcut act only in the published instance.
 */
#include "races/best_times.h"

#include "economy/stored_keys.h"
#include "engine/input.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/world.h"
#include "races/game_modes.h"

namespace races {

static_assert(kLevelCount == economy::kLevelCount);

Best_Times::Best_Times() {
    for (int level = 0; level < kLevelCount; ++level) allPPfs.push_back(BestTimeKey(level));
}

engine::KeyValueStore* Best_Times::store() const {
    return world().Get<engine::KeyValueStore>();
}

void Best_Times::Awake() {
    engine::PublishSingleInstance(instance, *this);
}

void Best_Times::Start() {
    if (!live())
        return;
    GetTimes();
    engine::Log::Info("<color=red>Tap Shift+5 to clear all timings</color>");
}

void Best_Times::Update() {
    const engine::Input& input = world().input();
    if (live() && input.GetKey(engine::Key::kLeftShift) && input.GetKeyDown(engine::Key::k5))
        ClearAllTimeData();
}

void Best_Times::GetTimes() {
    const engine::KeyValueStore* kv = store();
    // Without a store every level reads as never finished.
    allTimes.assign(allPPfs.size(), 0.0f);
    for (size_t i = 0; i < allPPfs.size(); ++i) allTimes[i] = kv ? kv->GetFloat(allPPfs[i]) : 0.0f;
    allLocked.assign(allPPfs.size(), false);
    // With times 40, 0, 0, level 1 is open because level 0 has a time, and level 2 is locked
    // because level 1 has none.
    for (size_t j = 1; j < allPPfs.size(); ++j)
        allLocked[j] = allTimes[j] == 0 && !(allTimes[j - 1] > 0);
    // Otherwise a mode's first level would wait for the level numbered just before it.
    for (int first : {kFirstParkourLevel, kFirstCheckpointLevel, kFirstAIRaceLevel})
        if (static_cast<size_t>(first) < allLocked.size())
            allLocked[static_cast<size_t>(first)] = false;
}

void Best_Times::SetTimeForLevel(int levelNumber, float time) {
    if (levelNumber < 0 || static_cast<size_t>(levelNumber) >= allPPfs.size()) {
        engine::Log::Error("No best time kept for level " + std::to_string(levelNumber));
        return;
    }
    if (engine::KeyValueStore* kv = store())
        kv->SetFloat(allPPfs[static_cast<size_t>(levelNumber)], time);
    GetTimes();
}

void Best_Times::ClearAllTimeData() {
    if (engine::KeyValueStore* kv = store())
        for (const std::string& key : allPPfs) kv->SetFloat(key, 0);
    GetTimes();
    engine::Log::Info("Cleared timing data for all levels!");
}

}  // namespace races
