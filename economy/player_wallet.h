#pragma once
// The player's coins: the one live holder, kept across scene loads, mirroring the stored coins.
// Earning and spending go through AddToWallet; other components may also add to the stored
// coins directly, and the wallet picks that up at its next refresh (every frame).

#include <cstdint>
#include <string>

#include "economy/stored_keys.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class KeyValueStore;
}

namespace economy {

class Player_Wallet : public engine::Cloneable<Player_Wallet> {
public:
    /// The live wallet; empty before the first is created.
    static inline engine::Ref<Player_Wallet> instance;

    /// Editor: store keys of the coins and of the first-start marker.
    std::string moneyPPF{keys::kMoney};
    std::string firstTimePPF{keys::kFirstTime};
    /// Editor: refresh rate figure; the wait between refreshes is 1 / updateRate in whole
    /// seconds (0 for anything above 1, so every frame).
    int32_t updateRate = 10;
    /// Scaled seconds to the next refresh from the store.
    float timer = 0;
    /// Editor: coins granted on the first start.
    int32_t defaultStartMoney = 500;

    /// The coins as last loaded or changed.
    int32_t money() const { return _money; }
    /// Earns (m > 0) or spends (m < 0) and stores the result at once; never refuses a result
    /// below zero (spenders check first). Adds to the stored coins, so a direct write to them
    /// earlier in the frame is kept; sums past the 32-bit range stop at its ends.
    void AddToWallet(int32_t m);

    void Awake() override;
    void Start() override;
    void Update() override;
    std::string_view type_name() const override { return "Player_Wallet"; }

private:
    engine::KeyValueStore* store() const;
    bool live() const { return instance.get() == this; }

    int32_t _money = 0;
};

}  // namespace economy
