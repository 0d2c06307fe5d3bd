#include "content/economy_builder.h"

#include "content/bike_looks.h"
#include "economy/economy_manager.h"
#include "economy/player_wallet.h"
#include "engine/world.h"
#include "races/best_times.h"

namespace content {
namespace {

static_assert(kBikeCount == economy::kGarageBikeCount);

// Four upgrade steps, each dearer than the last, scaled to the bike's class.
std::vector<int32_t> Steps(int32_t first) {
    return {first, first * 2, first * 4, first * 7};
}

// The bikes cost more along the garage; upgrades of a dearer bike cost more too.
void FillPrices(economy::Economy_Manager& shop) {
    static constexpr int32_t kBuy[kBikeCount] = {0, 8000, 18000, 32000, 50000};
    for (int i = 0; i < kBikeCount; ++i) {
        const int32_t step = 400 + 200 * i;
        shop.bikePrices.push_back({BikeLooks()[static_cast<size_t>(i)].name, kBuy[i], Steps(step),
                                   Steps(step / 2), Steps(step * 3 / 4), Steps(step * 3 / 2)});
    }
    shop.customizePrices = {500, 1500, 800, 1000, 600, 300};
}

}  // namespace

void BuildEconomy(engine::World& world) {
    world.CreateObject("Player_Wallet").AddComponent<economy::Player_Wallet>();
    world.CreateObject("Best_Times").AddComponent<races::Best_Times>();
    FillPrices(world.CreateObject("Economy_Manager").AddComponent<economy::Economy_Manager>());
}

}  // namespace content
