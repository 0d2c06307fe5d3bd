/*
 * Keeps the four lock flags in step with the key-value store. Changes go to the store first, and
 * CheckUnlockedBikes then rebuilds the flags from it; startup, the developer key and a purchase
 * all end in that call. While allBikesUnlocked is set, the lock string is not consulted.
 */
#include "economy/economy_manager.h"

#include "economy/player_wallet.h"
#include "engine/input.h"
#include "engine/key_value_store.h"
#include "engine/log.h"
#include "engine/world.h"

namespace economy {
namespace {
constexpr int kLockableBikes = kGarageBikeCount - 1;
constexpr int32_t kCheatCoins = 100000;
}  // namespace

engine::KeyValueStore* Economy_Manager::store() const {
    return world().Get<engine::KeyValueStore>();
}

void Economy_Manager::Start() {
    engine::KeyValueStore* kv = store();
    allBikesUnlocked = kv && kv->GetInt(keys::kAllBikes) == 1;
    CheckUnlockedBikes();
}

void Economy_Manager::Update() {
    const engine::Input& input = world().input();
    if (!input.GetKey(engine::Key::kLeftShift) || !input.GetKeyDown(engine::Key::k1))
        return;
    if (engine::KeyValueStore* kv = store()) {
        kv->SetString(bikesUnlocked.ppf_Bikes_Unlocked, "LLLL");
        // The marker has to go as well, or the next Start would read 1 and free the four bikes
        // whatever the string says.
        kv->SetInt(keys::kAllBikes, 0);
    }
    // Must precede the reload: with the flag still true, CheckUnlockedBikes would unlock
    // everything and return before reading the string.
    allBikesUnlocked = false;
    CheckUnlockedBikes();
}

void Economy_Manager::SetAllLocked(bool locked) {
    bikesUnlocked.thunderLocked = bikesUnlocked.bruiserLocked = bikesUnlocked.mambaLocked =
        bikesUnlocked.slasherLocked = locked;
}

void Economy_Manager::CheckUnlockedBikes() {
    if (allBikesUnlocked) {
        SetAllLocked(false);
        return;
    }
    // Start from locked, so that a world without a store or with an empty string leaves no bike
    // free.
    SetAllLocked(true);
    engine::KeyValueStore* kv = store();
    if (!kv)
        return;
    const std::string& key = bikesUnlocked.ppf_Bikes_Unlocked;
    std::string locks = kv->GetString(key);
    if (locks.empty()) {
        kv->SetString(key, "LLLL");
        return;
    }
    // Same order as the characters: "LULL" frees only bruiserLocked, garage bike 2.
    bool* flags[kLockableBikes] = {&bikesUnlocked.thunderLocked, &bikesUnlocked.bruiserLocked,
                                   &bikesUnlocked.mambaLocked, &bikesUnlocked.slasherLocked};
    for (size_t k = 0; k < kLockableBikes && k < locks.size(); ++k)
        if (locks[k] == 'U')
            *flags[k] = false;
    if (kv->GetString(key) == "UUUU") {
        allBikesUnlocked = true;
        kv->SetInt(keys::kAllBikes, 1);
    }
}

void Economy_Manager::UnlockBike(int i) {
    // Bike 0 is refused too, as it has no character in the string.
    if (i < 1 || i > kLockableBikes) {
        engine::Log::Error("UnlockBike: no lockable bike " + std::to_string(i));
        return;
    }
    engine::KeyValueStore* kv = store();
    if (!kv)
        return;
    std::string locks = kv->GetString(bikesUnlocked.ppf_Bikes_Unlocked);
    // A damaged store may hold a shorter string; the missing bikes count as locked.
    if (locks.size() < kLockableBikes)
        locks.resize(kLockableBikes, 'L');
    // Bike i owns character i - 1: buying bike 3 turns "LLLL" into "LLUL".
    locks[static_cast<size_t>(i - 1)] = 'U';
    kv->SetString(bikesUnlocked.ppf_Bikes_Unlocked, locks);
    // Refreshes the flags and, when this was the last locked bike, stores the marker.
    CheckUnlockedBikes();
}

void Economy_Manager::CheatMoney() {
    if (Player_Wallet* wallet = Player_Wallet::instance.get())
        wallet->AddToWallet(kCheatCoins);
}

}  // namespace economy
