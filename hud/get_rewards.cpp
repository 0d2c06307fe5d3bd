#include "hud/get_rewards.h"

namespace hud {

const RewardClass* GetRewards::Record(int level) const {
    if (level < 0 || level >= static_cast<int>(allRewards.size()))
        return nullptr;
    return &allRewards[static_cast<size_t>(level)];
}

}  // namespace hud
