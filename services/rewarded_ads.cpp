/*
 * Pays for watched videos through static handler lists. Callers add to onCompletedRewarded, then
 * ShowRewardedAd starts a video or reports that none is ready. The handlers wait until the result
 * reaches HandleShowResult, which runs them only for kFinished and then clears them, so they must
 * be added again before each request. onFailedRewarded is not cleared here.
 */
#include "services/rewarded_ads.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"

namespace services {

RewardEvent Rewarded_Ads::onCompletedRewarded;
RewardEvent Rewarded_Ads::onFailedRewarded;
RewardEvent Rewarded_Ads::onNoAdsUIClosedInRide;

void RewardEvent::Add(engine::Component& target, std::string operation) {
    handlers_.push_back({engine::Ref<engine::Component>(target), std::move(operation)});
}

void RewardEvent::Remove(const engine::Component& target, std::string_view operation) {
    std::erase_if(handlers_, [&](const Handler& h) {
        return h.target.get() == &target && h.operation == operation;
    });
}

bool RewardEvent::Has(std::string_view operation) const {
    return std::any_of(handlers_.begin(), handlers_.end(),
                       [&](const Handler& h) { return h.operation == operation; });
}

void RewardEvent::Invoke() const {
    // Walks a copy because a handler may add, remove or clear handlers, which would invalidate a
    // loop over handlers_. One removed during the run is still called this time.
    auto copy = handlers_;
    for (auto& h : copy)
        if (h.target)
            h.target->CallOperation(h.operation);
}

void Rewarded_Ads::Start() {
    if (auto* service = world().Get<engine::AdvertService>(); service && !service->IsInitialized())
        service->Initialize(gameID, testMode);
    if (noAdsUI)
        noAdsUI->SetActive(false);
}

bool Rewarded_Ads::IsEventHandlerRegistered(std::string_view operation) {
    return onCompletedRewarded.Has(operation);
}

void Rewarded_Ads::ShowRewardedAd() {
    auto* service = world().Get<engine::AdvertService>();
    if (service && service->IsReady(kPlacement)) {
        engine::Ref<Rewarded_Ads> self(*this);
        // The list is static and outlives the component, so the callback clears it even when self
        // is gone; otherwise a later video would pay this reward too.
        service->Show(kPlacement, [self](engine::ShowResult result) {
            if (self)
                self->HandleShowResult(result);
            else
                onCompletedRewarded.Clear();  // nobody is left to pay
        });
        // Skips the Clear below, since the handlers must survive until the result arrives.
        return;
    }
    // A registered failure handler replaces the built-in notice.
    if (!onFailedRewarded.empty())
        onFailedRewarded.Invoke();
    else
        ShowNoAdsNotice();
    onCompletedRewarded.Clear();
}

void Rewarded_Ads::HandleShowResult(engine::ShowResult result) {
    switch (result) {
        case engine::ShowResult::kFailed:
            engine::Log::Error("The ad failed to be shown.");
            ShowNoAdsNotice();
            break;
        case engine::ShowResult::kSkipped:
            engine::Log::Info("The ad was skipped before reaching the end.");
            break;
        case engine::ShowResult::kFinished:
            engine::Log::Info("The ad was successfully shown.");
            onCompletedRewarded.Invoke();
            break;
    }
    onCompletedRewarded.Clear();
}

void Rewarded_Ads::ShowNoAdsNotice() {
    if (!noAdsUI)
        return;
    noAdsUI->SetActive(true);
    // This is the component's delayed call by name, not RewardEvent::Invoke, so the name must
    // match the one in CallOperation.
    Invoke("TurnOffNoAdsUI", kNoAdsNoticeTime);
}

void Rewarded_Ads::TurnOffNoAdsUI() {
    auto& scenes = world().scenes();
    if (scenes.active() >= 0 && scenes.Name(scenes.active()) == "Day")
        onNoAdsUIClosedInRide.Invoke();
    if (noAdsUI)
        noAdsUI->SetActive(false);
}

bool Rewarded_Ads::CallOperation(std::string_view name) {
    if (name == "ShowRewardedAd")
        ShowRewardedAd();
    else if (name == "TurnOffNoAdsUI")
        TurnOffNoAdsUI();
    else
        return false;
    return true;
}

}  // namespace services
