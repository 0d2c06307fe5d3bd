// Bike ownership from the stored lock string, against an in-memory store.
#include "economy/economy_manager.h"

#include <gtest/gtest.h>

#include <array>

#include "economy/player_wallet.h"
#include "engine/memory_store.h"
#include "engine/world.h"

namespace {

using economy::Economy_Manager;

// Each test gets its own world, store and shop. `store` and `shop` point to things the world
// holds, so they last as long as the rig.
struct ShopRig {
    // A shop whose scene starts on a store holding `locks` (nothing stored when empty) and the
    // all-bikes marker `all`.
    explicit ShopRig(const std::string& locks = "", int all = 0) {
        // The instance is static and outlives a test's world, so it is cleared before a new world
        // is built.
        economy::Player_Wallet::instance.reset();
        store = &world.Provide<engine::KeyValueStore>(std::make_unique<engine::MemoryStore>());
        if (!locks.empty())
            store->SetString("ppf_Bikes_Unlocked", locks);
        store->SetInt("ppf_allBikes", all);
        // The batch closes when the constructor ends. The shop reads the store on the first frame,
        // which is why the tests run one before they look at it.
        engine::World::BuildBatch batch(world);
        shop = &world.CreateObject("Economy_Manager").AddComponent<Economy_Manager>();
    }
    // The flags in the order of bikes 1 to 4, matching the characters of the lock string; true
    // means locked.
    std::array<bool, 4> Locked() const {
        const auto& b = shop->bikesUnlocked;
        return {b.thunderLocked, b.bruiserLocked, b.mambaLocked, b.slasherLocked};
    }
    std::string Locks() const { return store->GetString("ppf_Bikes_Unlocked"); }

    engine::World world;
    engine::KeyValueStore* store = nullptr;
    Economy_Manager* shop = nullptr;
};

using Flags = std::array<bool, 4>;

TEST(EconomyManager, AFreshInstallOwnsOnlyTheFirstBike) {
    ShopRig rig;
    rig.world.Frame(0.02f);
    // Nothing was stored before, so the shop itself has written the full string.
    EXPECT_EQ(rig.Locks(), "LLLL");
    EXPECT_FALSE(rig.shop->allBikesUnlocked);
    EXPECT_EQ(rig.Locked(), (Flags{true, true, true, true}));
}

TEST(EconomyManager, StartReadsTheLockStringOrTheMarker) {
    struct Case {
        const char* locks;
        int all;
        Flags locked;
        bool all_after;
    } cases[] = {
        {"ULUL", 0, {false, true, false, true}, false},
        {"LxuL", 0, {true, true, true, true}, false},  // only "U" owns
        {"UUUU", 0, {false, false, false, false}, true},
        {"LLLL", 1, {false, false, false, false}, true},  // the marker wins over the string
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locks + std::string(" all ") + std::to_string(c.all));
        ShopRig rig(c.locks, c.all);
        rig.world.Frame(0.02f);
        EXPECT_EQ(rig.Locked(), c.locked);
        EXPECT_EQ(rig.shop->allBikesUnlocked, c.all_after);
        // The marker is written back to match the result: "UUUU" stored with marker 0 ends with
        // marker 1.
        EXPECT_EQ(rig.store->GetInt("ppf_allBikes"), c.all_after ? 1 : 0);
        // Starting never rewrites a stored string of four characters. "LLLL" stays even when the
        // marker unlocks all bikes, and "LxuL" is not tidied up.
        EXPECT_EQ(rig.Locks(), c.locks);
    }
}

TEST(EconomyManager, UnlockingABikeChangesOnlyItsCharacter) {
    ShopRig rig;
    rig.world.Frame(0.02f);
    // Bikes are numbered from 1, so bike 3 is the character at index 2 and "LLLL" becomes "LLUL".
    rig.shop->UnlockBike(3);
    EXPECT_EQ(rig.Locks(), "LLUL");
    EXPECT_EQ(rig.Locked(), (Flags{true, true, false, true}));
    // The last missing bike sets the flag and the stored marker at once, without another frame.
    for (int i : {1, 2, 4}) rig.shop->UnlockBike(i);
    EXPECT_EQ(rig.Locks(), "UUUU");
    EXPECT_TRUE(rig.shop->allBikesUnlocked);
    EXPECT_EQ(rig.store->GetInt("ppf_allBikes"), 1);
}

// A damaged store may hold a lock string shorter than four characters: the missing bikes are
// locked, and unlocking one writes a whole string.
TEST(EconomyManager, AShortLockStringIsPaddedBeforeABikeIsUnlocked) {
    // "U" is first filled up with "L" to "ULLL", then bike 4 turns it into "ULLU". A character
    // that was already stored keeps its place.
    struct Case {
        const char* stored;
        int bike;
        const char* after;
    } cases[] = {{"U", 4, "ULLU"}, {"UL", 3, "ULUL"}, {"L", 1, "ULLL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ShopRig rig(c.stored);
        rig.world.Frame(0.02f);
        rig.shop->UnlockBike(c.bike);
        EXPECT_EQ(rig.Locks(), c.after);
    }
}

TEST(EconomyManager, BikesOutsideOneToFourAreRefused) {
    ShopRig rig("ULLL");
    rig.world.Frame(0.02f);
    // 0 and 5 lie just outside the range on either side. Used as an index, such a number would
    // fall outside the four characters.
    for (int i : {0, 5, -1}) rig.shop->UnlockBike(i);
    EXPECT_EQ(rig.Locks(), "ULLL");
}

TEST(EconomyManager, CheatMoneyPaysThroughTheWallet) {
    ShopRig rig;
    auto& wallet = rig.world.CreateObject("Player_Wallet").AddComponent<economy::Player_Wallet>();
    // This frame lets the wallet start and grant its 500 coins, so the cheat's 100000 brings the
    // total to 100500.
    rig.world.Frame(0.02f);
    rig.shop->CheatMoney();
    EXPECT_EQ(wallet.money(), 100500);
    EXPECT_EQ(rig.store->GetInt("ppf_Money"), 100500);
}

}  // namespace
