#pragma once
// The interstitial wrapper: one live instance for the whole run, which caches a full-screen
// advert at start and shows it when asked (the garage asks when its start screen closes).

#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace services {

class Interstitial_Ads final : public engine::Cloneable<Interstitial_Ads> {
public:
    /// The network's default location.
    static constexpr std::string_view kDefaultLocation = "Default";

    /// The single live instance; empty before the first one wakes.
    static engine::Ref<Interstitial_Ads> adsInstance;
    /// Interstitials on.
    bool useInterstitials = true;

    /// Shows a cached interstitial with the game's audio paused, or asks for one to be cached.
    void ShowAds();

    void Awake() override;
    void Start() override;
    bool CallOperation(std::string_view name) override;
    std::string_view type_name() const override { return "Interstitial_Ads"; }

private:
    void PauseAudio(bool paused);
};

}  // namespace services
