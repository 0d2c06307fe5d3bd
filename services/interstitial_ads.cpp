/*
 * Requests an interstitial at start and, on each ShowAds call, either shows the one that is ready
 * or requests another. The audio is paused only once the service reports that the show began, and
 * the close callback resumes it. Failures are logged here; the caller gets no result.
 */
#include "services/interstitial_ads.h"

#include <string>

#include "engine/advert_service.h"
#include "engine/audio_device.h"
#include "engine/log.h"
#include "engine/world.h"

namespace services {

engine::Ref<Interstitial_Ads> Interstitial_Ads::adsInstance;

void Interstitial_Ads::Awake() {
    engine::PublishSingleInstance(adsInstance, *this);
}

void Interstitial_Ads::Start() {
    // Relies on Awake having filled adsInstance, so only the published instance sets up the
    // service.
    if (adsInstance.get() != this)
        return;  // a duplicate on its way out
    auto* service = world().Get<engine::AdvertService>();
    if (!service)
        return;
    service->SetAutoCache(true);
    std::string error;
    if (!service->CacheInterstitial(kDefaultLocation, error))
        engine::Log::Error(error);
}

void Interstitial_Ads::ShowAds() {
    auto* service = world().Get<engine::AdvertService>();
    if (!useInterstitials || !service)
        return;
    std::string error;
    // With nothing cached this call shows no advert; it only requests one for a later call.
    if (service->HasInterstitial(kDefaultLocation)) {
        // The callback may outlive this component, so it holds a Ref to test instead of a bare
        // this.
        engine::Ref<Interstitial_Ads> self(*this);
        // Nothing sends the game to the background while our own advert is up, so the audio
        // comes back when the advert closes.
        if (service->ShowInterstitial(
                kDefaultLocation,
                [self] {
                    if (self)
                        self->PauseAudio(false);
                },
                error))
            PauseAudio(true);
        else
            engine::Log::Error("log " + error);
    } else if (!service->CacheInterstitial(kDefaultLocation, error)) {
        engine::Log::Error("log " + error);
    }
}

void Interstitial_Ads::PauseAudio(bool paused) {
    if (auto* audio = world().Get<engine::AudioDevice>())
        audio->SetPaused(paused);
}

bool Interstitial_Ads::CallOperation(std::string_view name) {
    if (name != "ShowAds")
        return false;
    ShowAds();
    return true;
}

}  // namespace services
