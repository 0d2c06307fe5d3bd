#pragma once
// The rewarded-video wrapper: a game feature registers what the player earns, asks for a video,
// and its handlers run only when the video was watched to the end. Each request pays at most
// once: the pending handlers are dropped after every attempt.

#include <string>
#include <string_view>
#include <vector>

#include "engine/advert_service.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class GameObject;
}

namespace services {

/// A list of handlers shared by the whole game; a handler is an operation of a component,
/// called by name, so one whose component is gone is skipped.
class RewardEvent {
public:
    void Add(engine::Component& target, std::string operation);
    /// Removes every handler calling `operation` on `target`.
    void Remove(const engine::Component& target, std::string_view operation);
    /// A handler calling `operation` (on any component) is in the list.
    bool Has(std::string_view operation) const;
    bool empty() const { return handlers_.empty(); }
    int size() const { return static_cast<int>(handlers_.size()); }
    void Clear() { handlers_.clear(); }
    /// Runs every handler in the order added; one added while running waits for the next time.
    void Invoke() const;

private:
    struct Handler {
        engine::Ref<engine::Component> target;
        std::string operation;
    };
    std::vector<Handler> handlers_;
};

class Rewarded_Ads : public engine::Cloneable<Rewarded_Ads> {
public:
    /// The one placement the game shows.
    static constexpr std::string_view kPlacement = "rewardedVideo";
    /// Seconds the no-advert notice stays up.
    static constexpr float kNoAdsNoticeTime = 5;

    /// Rewarded-video game id (a setting).
    std::string gameID;
    bool testMode = false;
    /// Notice shown when no video can be shown; may be empty.
    engine::Ref<engine::GameObject> noAdsUI;

    /// Handlers run when a video is watched to the end, and when none is ready.
    static RewardEvent onCompletedRewarded;
    static RewardEvent onFailedRewarded;
    /// Run when the notice closes in the riding scene: the HUD clears its skip-advert flag here.
    static RewardEvent onNoAdsUIClosedInRide;

    /// Shows a video, or reports that none is ready.
    void ShowRewardedAd();
    /// True when a handler calling `operation` is in onCompletedRewarded.
    static bool IsEventHandlerRegistered(std::string_view operation);
    /// Hides the notice (run by name after kNoAdsNoticeTime).
    void TurnOffNoAdsUI();
    /// What happened to a shown video.
    void HandleShowResult(engine::ShowResult result);

    void Start() override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "Rewarded_Ads"; }

private:
    void ShowNoAdsNotice();
};

}  // namespace services
