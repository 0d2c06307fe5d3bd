// The wallet against an in-memory store: the first-start grant, the refresh from the store,
// spending and earning, and direct writes to the stored coins by other components.
#include "economy/player_wallet.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "engine/memory_store.h"
#include "engine/world.h"

namespace {

using economy::Player_Wallet;

using StoreSetup = std::function<void(engine::KeyValueStore&)>;

// A wallet on a store that `before` fills first.
struct WalletRig {
    explicit WalletRig(const StoreSetup& before = {}, int32_t update_rate = 10) {
        Player_Wallet::instance.reset();
        store = &world.Provide<engine::KeyValueStore>(std::make_unique<engine::MemoryStore>());
        if (before)
            before(*store);
        engine::World::BuildBatch batch(world);
        wallet = &world.CreateObject("Player_Wallet").AddComponent<Player_Wallet>();
        wallet->updateRate = update_rate;
    }
    void Frame(float dt = 1.0f / 60) { world.Frame(dt); }

    engine::World world;
    engine::KeyValueStore* store = nullptr;
    Player_Wallet* wallet = nullptr;
};

TEST(PlayerWallet, FirstStartGrantsTheStartingCoinsOnce) {
    WalletRig rig;
    rig.Frame();
    EXPECT_EQ(rig.wallet->money(), 500);
    EXPECT_EQ(rig.store->GetInt("ppf_Money"), 500);
    EXPECT_EQ(rig.store->GetInt("ppf_First_Time"), 1);

    // Spent down to nothing, the next start grants nothing.
    rig.wallet->AddToWallet(-500);
    EXPECT_EQ(rig.wallet->money(), 0);
    WalletRig later([&](engine::KeyValueStore& kv) {
        kv.SetInt("ppf_Money", rig.store->GetInt("ppf_Money"));
        kv.SetInt("ppf_First_Time", 1);
    });
    later.Frame();
    EXPECT_EQ(later.wallet->money(), 0);
}

// Coins stored before the wallet ever started (an older save, a reward paid straight into the
// store) are the player's: the grant is for a player with none.
TEST(PlayerWallet, StoredCoinsBeforeTheFirstStartAreKept) {
    WalletRig rig([](engine::KeyValueStore& kv) { kv.SetInt("ppf_Money", 1234); });
    rig.Frame();
    EXPECT_EQ(rig.store->GetInt("ppf_Money"), 1234);
    EXPECT_EQ(rig.wallet->money(), 1234);
    EXPECT_EQ(rig.store->GetInt("ppf_First_Time"), 1);
}

// A speed trap adds to the stored coins; the wallet shows them after its next refresh. Rates
// above 1 refresh every frame, 1 once a second; 0 must not stop the refresh (or the game).
TEST(PlayerWallet, DirectWritesShowAfterTheNextRefresh) {
    struct Case {
        int32_t rate;
        float seconds_to_show;
    } cases[] = {{10, 0}, {2, 0}, {1, 1}, {0, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        WalletRig rig({}, c.rate);
        rig.Frame();  // the grant, and the first refresh
        rig.store->SetInt("ppf_Money", rig.store->GetInt("ppf_Money") + 2000);
        float waited = 0;
        for (int i = 0; i < 200 && rig.wallet->money() != 2500; ++i) {
            rig.Frame(0.05f);
            waited += 0.05f;
        }
        EXPECT_EQ(rig.wallet->money(), 2500);
        EXPECT_NEAR(waited, c.seconds_to_show + 0.05f, 0.051f);
    }
}

TEST(PlayerWallet, ADirectWriteAndAnAddInOneFrameBothCount) {
    WalletRig rig;
    rig.Frame();
    rig.store->SetInt("ppf_Money", rig.store->GetInt("ppf_Money") + 2000);  // a speed trap
    rig.wallet->AddToWallet(300);                                           // a race result
    EXPECT_EQ(rig.wallet->money(), 2800);
    rig.Frame();
    EXPECT_EQ(rig.wallet->money(), 2800);
    EXPECT_EQ(rig.store->GetInt("ppf_Money"), 2800);
}

TEST(PlayerWallet, AddsAndSpendsAndStopsAtTheEndsOfTheRange) {
    struct Case {
        int32_t stored, add, result;
    } cases[] = {{500, -500, 0},     // spending it all leaves exactly nothing
                 {100, -250, -150},  // the wallet itself never refuses
                 {INT_MAX - 10, 100000, INT_MAX},
                 {INT_MIN + 10, -100, INT_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.add));
        WalletRig rig([&](engine::KeyValueStore& kv) {
            kv.SetInt("ppf_Money", c.stored);
            kv.SetInt("ppf_First_Time", 1);
        });
        rig.Frame();
        rig.wallet->AddToWallet(c.add);
        EXPECT_EQ(rig.wallet->money(), c.result);
        EXPECT_EQ(rig.store->GetInt("ppf_Money"), c.result);
    }
}

// A scene loaded again brings a second wallet; it removes itself and the first keeps counting.
TEST(PlayerWallet, ALaterWalletRemovesItself) {
    WalletRig rig;
    rig.Frame();
    engine::Ref<Player_Wallet> second;
    {
        engine::World::BuildBatch batch(rig.world);
        second = rig.world.CreateObject("Player_Wallet").AddComponent<Player_Wallet>();
    }
    rig.Frame();
    EXPECT_FALSE(second);
    EXPECT_EQ(Player_Wallet::instance.get(), rig.wallet);
    rig.wallet->AddToWallet(1);
    EXPECT_EQ(rig.store->GetInt("ppf_Money"), 501);
}

}  // namespace
