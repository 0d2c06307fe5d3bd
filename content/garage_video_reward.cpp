/*
 * Subscribes to the shared rewarded-video event on the first button press and raises an on-screen
 * count each time that event calls back.
 */
#include "content/garage_video_reward.h"

#include <string>

#include "engine/ui/text.h"
#include "services/rewarded_ads.h"

namespace content {

void GarageVideoReward::Start() {
    ShowCount();
}

void GarageVideoReward::WatchVideo() {
    if (!ads)
        return;
    // Without this check every further press would subscribe again, and one video would count
    // several times.
    if (!services::Rewarded_Ads::IsEventHandlerRegistered("Reward"))
        services::Rewarded_Ads::onCompletedRewarded.Add(*this, "Reward");
    ads->ShowRewardedAd();
}

void GarageVideoReward::Reward() {
    ++rewards;
    ShowCount();
}

// The garage takes its reward off the shared event before it goes.
void GarageVideoReward::OnDestroy() {
    services::Rewarded_Ads::onCompletedRewarded.Remove(*this, "Reward");
}

void GarageVideoReward::ShowCount() {
    if (label)
        label->text = "Videos watched to the end: " + std::to_string(rewards);
}

// The button and the event reach these methods by name; an unknown name returns false.
bool GarageVideoReward::CallOperation(std::string_view name) {
    if (name == "WatchVideo")
        WatchVideo();
    else if (name == "Reward")
        Reward();
    else
        return false;
    return true;
}

}  // namespace content
