#include "economy/player_wallet.h"

#include <algorithm>
#include <limits>

#include "engine/key_value_store.h"
#include "engine/world.h"

namespace economy {

engine::KeyValueStore* Player_Wallet::store() const {
    return world().Get<engine::KeyValueStore>();
}

void Player_Wallet::Awake() {
    engine::PublishSingleInstance(instance, *this);
}

void Player_Wallet::Start() {
    if (!live())
        return;
    engine::KeyValueStore* kv = store();
    if (!kv || kv->GetInt(firstTimePPF) != 0)
        return;
    // The stored coins, not the copy (never loaded yet): coins saved before the first start
    // (an older save, a direct reward) must not be replaced by the grant.
    if (kv->GetInt(moneyPPF) == 0) {
        _money = defaultStartMoney;
        kv->SetInt(moneyPPF, _money);
    }
    kv->SetInt(firstTimePPF, 1);
}

void Player_Wallet::Update() {
    if (!live())
        return;
    if (timer > 0) {
        timer -= world().time().delta();
        return;
    }
    // Whole seconds, as the figure always meant; a rate of 0 refreshes every frame.
    timer = updateRate != 0 ? static_cast<float>(1 / updateRate) : 0.0f;
    if (engine::KeyValueStore* kv = store())
        _money = kv->GetInt(moneyPPF);
}

void Player_Wallet::AddToWallet(int32_t m) {
    engine::KeyValueStore* kv = store();
    const int64_t base = kv ? kv->GetInt(moneyPPF) : _money;
    _money = static_cast<int32_t>(std::clamp<int64_t>(base + m, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
    if (kv)
        kv->SetInt(moneyPPF, _money);
}

}  // namespace economy
