// The interstitial wrapper: one live instance for the run, cache first and show later, and the
// game's audio paused only while an interstitial is up.
#include "services/interstitial_ads.h"

#include <gtest/gtest.h>

#include "engine/audio_device.h"
#include "engine/headless/silent_audio.h"
#include "engine/log.h"
#include "engine/world.h"
#include "fake_adverts.h"

namespace {

using services::Interstitial_Ads;

// Both scenes create the same object, as when a player returns to a scene that carries its own
// copy. The services belong to the world and outlast a scene load.
struct InterstitialAdsTest : ::testing::Test {
    engine::World world;
    FakeAdverts* net = nullptr;
    engine::AudioDevice* audio = nullptr;

    void SetUp() override {
        auto fake = std::make_unique<FakeAdverts>();
        net = fake.get();
        world.Provide<engine::AdvertService>(std::move(fake));
        audio = &world.Provide<engine::AudioDevice>(engine::CreateSilentAudio(world));
        world.scenes().Register(0, "start", [](engine::World& w) {
            w.CreateObject("Interstitial_Ads").AddComponent<Interstitial_Ads>();
        });
        world.scenes().Register(1, "garage", [](engine::World& w) {
            w.CreateObject("Interstitial_Ads").AddComponent<Interstitial_Ads>();
        });
    }
    // Runs two frames after the load, so the checks see the scene after its components have
    // started and a duplicate has removed itself.
    void Load(int scene) {
        world.LoadScene(scene);
        world.Frame(0.02f);
        world.Frame(0.02f);
    }
};

TEST_F(InterstitialAdsTest, ASecondObjectInALaterSceneRemovesItself) {
    Load(0);
    Interstitial_Ads* first = Interstitial_Ads::adsInstance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(net->auto_cache);
    EXPECT_TRUE(net->HasInterstitial("Default"));
    // Emptied so that a cached "Default" after the second load could only come from the second
    // object having started.
    net->cached.clear();
    Load(1);
    EXPECT_EQ(Interstitial_Ads::adsInstance.get(), first);
    EXPECT_EQ(world.FindAll<Interstitial_Ads>().size(), 1u);
    EXPECT_FALSE(net->HasInterstitial("Default")) << "the duplicate must not start";
}

TEST_F(InterstitialAdsTest, ShowsWhenCachedWithTheAudioPausedUntilItCloses) {
    Load(0);
    Interstitial_Ads& ads = *Interstitial_Ads::adsInstance;
    ads.ShowAds();
    EXPECT_EQ(net->interstitials_shown, 1);
    EXPECT_TRUE(audio->paused());
    ASSERT_TRUE(net->on_closed);
    // The fake never closes an interstitial by itself, so the test plays the network's part here.
    // The show has also used up the cached entry, which the next request depends on.
    net->on_closed();
    EXPECT_FALSE(audio->paused());

    // Not cached now: this request only caches one; the player sees nothing.
    ads.ShowAds();
    EXPECT_EQ(net->interstitials_shown, 1);
    EXPECT_TRUE(net->HasInterstitial("Default"));
    EXPECT_FALSE(audio->paused());

    // An interstitial is cached at this point, so the unchanged count is due to the switch and not
    // to an empty cache.
    ads.useInterstitials = false;
    ads.ShowAds();
    EXPECT_EQ(net->interstitials_shown, 1);
}

TEST_F(InterstitialAdsTest, NetworkErrorsAreLoggedAndOtherwiseIgnored) {
    // Must be set before the load, because the first caching happens when the component starts.
    net->refuse_cache = true;
    engine::LogCapture log;
    Load(0);
    EXPECT_TRUE(log.Contains("no fill"));
    Interstitial_Ads::adsInstance->ShowAds();
    EXPECT_TRUE(log.Contains("log no fill"));
    net->refuse_cache = false;
    net->refuse_show = true;
    // Put in by hand so that ShowAds gets past the cache check and reaches the refused show. The
    // audio must not stay paused then, since no close callback will come to resume it.
    net->cached.insert("Default");
    Interstitial_Ads::adsInstance->ShowAds();
    EXPECT_TRUE(log.Contains("log cannot show"));
    EXPECT_FALSE(audio->paused());
}

}  // namespace
