// Our own advert network: what each fill setting answers, how long a showcase runs (in real
// time, the game may be paused under it), and what closing it early reports.
#include "content/house_adverts.h"

#include <gtest/gtest.h>

#include <optional>

#include "content/house_advert_showcase.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace {

using content::HouseAdverts;
using content::HouseAdvertShowcase;
using engine::ShowResult;
using services::AdvertFill;

/// A world with the house network in it, on a scene that can be left.
struct Network {
    engine::World world;
    HouseAdverts* adverts = nullptr;

    // The fill argument overwrites whatever s.adverts held, so a caller passes settings only for
    // the other fields. Two scenes are registered so that a test can leave scene 0 while an advert
    // is up.
    void Make(AdvertFill fill, services::ServiceSettings s = {}) {
        s.adverts = fill;
        auto owned = std::make_unique<HouseAdverts>(world, s);
        // The raw pointer has to be taken before the move below, which hands ownership to the
        // world and leaves owned empty.
        adverts = owned.get();
        world.Provide<engine::AdvertService>(std::move(owned));
        world.scenes().Register(0, "a", [](engine::World&) {});
        world.scenes().Register(1, "b", [](engine::World&) {});
        world.LoadScene(0);
        adverts->Initialize("4217503", true);
    }
    HouseAdvertShowcase* Showcase() { return world.FindFirst<HouseAdvertShowcase>(); }
    /// Real seconds in frames of 1/60 s, as the headless game runs.
    void Seconds(float s) {
        // Adding 0.5 makes the cast round to the nearest frame instead of dropping a nearly whole
        // one: 2.9 s gives 174 frames and 0.05 s gives 3.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) world.Frame(1.0f / 60);
    }
};

TEST(HouseAdverts, AVideoWatchedToTheEndFinishesAfterSixRealSecondsEvenWhilePaused) {
    Network n;
    n.Make(AdvertFill::kReady);
    std::vector<ShowResult> results;
    ASSERT_TRUE(n.adverts->IsReady("rewardedVideo"));
    // With scaled time stopped, the countdown can only reach its end if it runs on real time.
    n.world.time().time_scale = 0;
    n.adverts->Show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
    EXPECT_FALSE(n.adverts->IsReady("rewardedVideo")) << "one advert at a time";
    n.world.LoadScene(1);  // the advert stays up across a scene load
    n.Seconds(1.5f);
    ASSERT_NE(n.Showcase(), nullptr);
    // 1.5 s of the six have passed, and the 4.5 s left are shown rounded up.
    EXPECT_EQ(n.Showcase()->countdown->text, "Reward in 5");
    // This brings the total to 5.9 s, just short of the end, and the next 0.2 s carries it over to
    // 6.1 s.
    n.Seconds(4.4f);
    EXPECT_TRUE(results.empty());
    n.Seconds(0.2f);
    // Comparing the whole vector also proves that the callback ran exactly once.
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::kFinished});
    n.Seconds(0.1f);
    EXPECT_EQ(n.Showcase(), nullptr);
    EXPECT_TRUE(n.adverts->IsReady("rewardedVideo"));
}

TEST(HouseAdverts, ClosingBeforeTheEndIsASkip) {
    Network n;
    n.Make(AdvertFill::kReady);
    std::vector<ShowResult> results;
    n.adverts->Show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
    n.Seconds(2);
    auto* close = n.Showcase()->transform().Find("Close");
    ASSERT_NE(close, nullptr);
    close->GetComponent<engine::ui::Button>()->Press();
    // Nine seconds in all is well past the video's natural end, so a finish reported on top of the
    // skip would show up as a second result.
    n.Seconds(7);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::kSkipped});
}

TEST(HouseAdverts, EachFillAnswersAsItsNameSays) {
    struct Case {
        AdvertFill fill;
        bool ready;
        // Empty means that no answer may have come after the first 0.05 s, because the video is
        // still running.
        std::optional<ShowResult> result;  // of a video shown anyway
        bool caches;
        bool shows_interstitial;
    };
    const Case cases[] = {
        {AdvertFill::kReady, true, std::nullopt, true, true},
        {AdvertFill::kNone, false, ShowResult::kFailed, false, false},
        {AdvertFill::kFail, true, ShowResult::kFailed, true, false},
    };
    // Each fill gets its own world, so no showcase or cached interstitial carries over from the
    // case before.
    for (const Case& c : cases) {
        Network t;
        t.Make(c.fill);
        const char* name = services::AdvertFillName(c.fill).data();
        EXPECT_EQ(t.adverts->IsReady("rewardedVideo"), c.ready) << name;
        std::vector<ShowResult> results;
        t.adverts->Show("rewardedVideo", [&](ShowResult r) { results.push_back(r); });
        EXPECT_TRUE(results.empty()) << name << ": the answer comes in a later frame";
        // Three frames are enough for a failure to be reported, yet far too few for a six-second
        // video to finish.
        t.Seconds(0.05f);
        if (c.result)
            EXPECT_EQ(results, std::vector<ShowResult>{*c.result}) << name;
        else
            EXPECT_TRUE(results.empty()) << name;
        // Lets a running video end, at 6.15 s in total, so that it is not still up when the
        // interstitial is tried.
        t.Seconds(6.1f);

        std::string error;
        // kNone already refuses here, while kFail caches normally and refuses only when the
        // interstitial is shown.
        EXPECT_EQ(t.adverts->CacheInterstitial("Default", error), c.caches) << name;
        EXPECT_EQ(t.adverts->HasInterstitial("Default"), c.caches) << name;
        bool closed = false;
        EXPECT_EQ(t.adverts->ShowInterstitial(
                      "Default", [&] { closed = true; }, error),
                  c.shows_interstitial)
            << name << ": " << error;
        // Both calls above write to the same string, so a successful case requires that neither of
        // them left a message.
        EXPECT_EQ(error.empty(), c.shows_interstitial) << name;
        t.Seconds(3.1f);
        EXPECT_EQ(closed, c.shows_interstitial) << name;
    }
}

TEST(HouseAdverts, AnInterstitialRunsThreeSecondsAndCachesTheNextWhenAsked) {
    Network n;
    n.Make(AdvertFill::kReady);
    n.adverts->SetAutoCache(true);
    std::string error;
    ASSERT_TRUE(n.adverts->CacheInterstitial("Default", error));
    int closed = 0;
    ASSERT_TRUE(n.adverts->ShowInterstitial(
        "Default", [&] { ++closed; }, error));
    // Showing uses up the cached interstitial, and the automatic refill may not be there before
    // this one closes.
    EXPECT_FALSE(n.adverts->HasInterstitial("Default"));
    n.Seconds(2.9f);
    EXPECT_EQ(closed, 0);
    // The 0.1 s left still rounds up to 1, so the count does not show 0 while the advert is up.
    EXPECT_EQ(n.Showcase()->countdown->text, "1");
    n.Seconds(0.2f);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(n.adverts->HasInterstitial("Default"));
    // The refill covered only the location that was shown; this one was never cached and must be
    // refused with a reason.
    EXPECT_FALSE(n.adverts->ShowInterstitial(
        "Other", [&] { ++closed; }, error));
    EXPECT_NE(error.find("no interstitial cached"), std::string::npos);
}

TEST(HouseAdverts, NoCredentialsNoInterstitials) {
    Network n;
    services::ServiceSettings s;
    s.interstitialAppId.clear();
    // The fill is kReady, so the refusal below can only come from the cleared app id.
    n.Make(AdvertFill::kReady, s);
    std::string error;
    EXPECT_FALSE(n.adverts->CacheInterstitial("Default", error));
    EXPECT_NE(error.find("credentials"), std::string::npos);
}

}  // namespace
