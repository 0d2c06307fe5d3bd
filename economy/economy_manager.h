#pragma once
// Every price of the garage and which bikes the player owns. Ownership is rebuilt from the
// stored lock string each time the scene starts: one character per lockable bike 1 … 4, "U"
// owned, anything else locked; once all four are owned a marker stands in for the string.

#include <cstdint>
#include <string>
#include <vector>

#include "economy/stored_keys.h"
#include "engine/component.h"

namespace engine {
class KeyValueStore;
}

namespace economy {

/// Customisation prices, coins.
struct Customize_Prices {
    int32_t normalDecalApplyPrice = 0;
    int32_t animatedDecalApplyPrice = 0;
    int32_t rimApplyPrice = 0;
    int32_t BikeRepaintPrice = 0;
    int32_t glassRepaintPrice = 0;
    /// Charged when tuning is applied.
    int32_t tuningStancePrice = 0;
};

/// One garage bike's prices, coins.
struct Bike_Prices {
    std::string name;
    int32_t BikeBuyPrice = 0;
    /// Entry k is the price of going from level k to k + 1; at least four entries each.
    std::vector<int32_t> engineUpgradePrices;
    std::vector<int32_t> brakeUpgradePrices;
    std::vector<int32_t> tyreUpgradePrices;
    std::vector<int32_t> nitroUpgradePrices;
};

/// Which of the lockable garage bikes 1 … 4 are locked.
struct Bikes_Unlocked {
    /// Editor: store key of the lock string.
    std::string ppf_Bikes_Unlocked{keys::kBikesUnlocked};
    bool thunderLocked = true;
    bool bruiserLocked = true;
    bool mambaLocked = true;
    bool slasherLocked = true;
};

class Economy_Manager : public engine::Cloneable<Economy_Manager> {
public:
    /// Editor: all prices.
    Customize_Prices customizePrices;
    /// Editor: one record per garage bike, index = garage bike index.
    std::vector<Bike_Prices> bikePrices;
    Bikes_Unlocked bikesUnlocked;
    /// All four lockable bikes are owned.
    bool allBikesUnlocked = false;

    /// Reloads the lock flags from the store; writes "LLLL" when no lock string is stored.
    void CheckUnlockedBikes();
    /// Marks garage bike i (1 … 4) owned in the store and reloads the flags; other values are
    /// refused with an error line.
    void UnlockBike(int i);
    /// Developer: 100000 coins through the wallet.
    void CheatMoney();

    void Start() override;
    /// Developer key: Left Shift with 1 locks every bike but bike 0 again.
    void Update() override;
    std::string_view type_name() const override { return "Economy_Manager"; }

private:
    engine::KeyValueStore* store() const;
    void SetAllLocked(bool locked);
};

}  // namespace economy
