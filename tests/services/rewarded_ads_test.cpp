// The rewarded-video wrapper against a network the test controls: who gets paid, how often, and
// what the player sees when no video can be shown.
#include "services/rewarded_ads.h"

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "fake_adverts.h"

namespace {

using engine::ShowResult;
using services::Rewarded_Ads;

/// Counts the calls of its operations.
struct Payee : engine::Cloneable<Payee> {
    int paid = 0, failed = 0, cleared = 0;
    // Returns false for a name it does not know, so only the three known operations are counted.
    bool CallOperation(std::string_view name) override {
        if (name == "Pay")
            ++paid;
        else if (name == "Failed")
            ++failed;
        else if (name == "ClearSkip")
            ++cleared;
        else
            return false;
        return true;
    }
};

// `net` stays the same for the whole test, while `ads`, `payee` and `notice` are set again by
// Build on each load and always mean the newest scene's objects.
struct RewardedAdsTest : ::testing::Test {
    engine::World world;
    FakeAdverts* net = nullptr;
    Rewarded_Ads* ads = nullptr;
    Payee* payee = nullptr;
    engine::GameObject* notice = nullptr;

    // The events are shared by the whole program: each test starts and ends with them empty.
    static void ClearShared() {
        Rewarded_Ads::onCompletedRewarded.Clear();
        Rewarded_Ads::onFailedRewarded.Clear();
        Rewarded_Ads::onNoAdsUIClosedInRide.Clear();
    }
    void SetUp() override {
        ClearShared();
        auto fake = std::make_unique<FakeAdverts>();
        net = fake.get();
        world.Provide<engine::AdvertService>(std::move(fake));
        // Both scenes have the same content and differ only in number and name, so a difference in
        // behaviour between them comes from the scene itself.
        world.scenes().Register(0, "garage", [this](engine::World& w) { Build(w); });
        world.scenes().Register(2, "Day", [this](engine::World& w) { Build(w); });
    }
    void TearDown() override { ClearShared(); }
    void Build(engine::World& w) {
        auto& o = w.CreateObject("Ads");
        ads = &o.AddComponent<Rewarded_Ads>();
        // Set while the scene is being built, before the first frame, because the network is
        // initialised with these values at start.
        ads->gameID = "1234567";
        ads->testMode = true;
        notice = &w.CreateObject("NoAds");
        ads->noAdsUI = notice;
        payee = &w.CreateObject("Payee").AddComponent<Payee>();
    }
    void Load(int scene) {
        world.LoadScene(scene);
        world.Frame(0.02f);
    }
    // The calling pattern of every reward in the game.
    void Request() {
        // Skips the registration while a "Pay" is still waiting. Without this check two taps would
        // add two handlers, and one finished video would pay twice.
        if (!Rewarded_Ads::IsEventHandlerRegistered("Pay"))
            Rewarded_Ads::onCompletedRewarded.Add(*payee, "Pay");
        ads->ShowRewardedAd();
    }
    void Seconds(float s) {
        // Steps in tenths of a second. Adding 0.5 before the cast rounds to the nearest count, so
        // 5.2 s gives 52 frames even if the float division falls just below 52.
        for (int i = 0; i < static_cast<int>(s / 0.1f + 0.5f); ++i) world.Frame(0.1f);
    }
};

TEST_F(RewardedAdsTest, StartInitialisesTheNetworkOnceAndHidesTheNotice) {
    Load(0);
    EXPECT_EQ(net->game_id, "1234567");
    EXPECT_TRUE(net->test_mode);
    EXPECT_FALSE(notice->active_self());
    // The second load makes a new component, but the network already reports itself as
    // initialised, so the count must stay at 1.
    Load(0);
    EXPECT_EQ(net->initializations, 1);
}

TEST_F(RewardedAdsTest, EachResultPaysOnlyForAVideoWatchedToTheEnd) {
    struct Case {
        ShowResult result;
        int paid;
        bool notice;
        const char* line;
    };
    const Case cases[] = {
        {ShowResult::kFinished, 1, false, "The ad was successfully shown."},
        {ShowResult::kSkipped, 0, false, "The ad was skipped before reaching the end."},
        {ShowResult::kFailed, 0, true, "The ad failed to be shown."},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case gives a new payee with its counts at zero and a notice that
        // is hidden again.
        Load(0);
        engine::LogCapture log;
        Request();
        Request();  // a second tap before the video ends registers nothing more
        // Stops here if no video was started, since End() would then do nothing and the checks
        // below would mislead.
        ASSERT_TRUE(net->pending);
        net->End(c.result);
        EXPECT_EQ(payee->paid, c.paid) << c.line;
        EXPECT_TRUE(log.Contains(c.line));
        EXPECT_EQ(log.errors(), c.result == ShowResult::kFailed ? 1 : 0) << c.line;
        // The handlers must go after each result, including a skip or a failure. One left behind
        // would be paid by the next video.
        EXPECT_TRUE(Rewarded_Ads::onCompletedRewarded.empty()) << c.line;
        EXPECT_EQ(notice->active_self(), c.notice) << c.line;
        Seconds(5.2f);
        EXPECT_FALSE(notice->active_self()) << "the notice goes after 5 s";
        // The next finished video pays only for what is registered then.
        net->ready = true;
        // Called without registering a payee, so the finished video must leave the count from the
        // first one unchanged.
        ads->ShowRewardedAd();
        net->End(ShowResult::kFinished);
        EXPECT_EQ(payee->paid, c.paid) << c.line;
    }
}

TEST_F(RewardedAdsTest, NoVideoReadyDropsTheRewardAndShowsTheNoticeOrTheFailureHandlers) {
    Load(0);
    net->ready = false;
    Request();
    // With no video ready the wrapper must not call Show at all, and the waiting "Pay" is dropped
    // at once instead of being kept for a later video.
    EXPECT_EQ(net->shows, 0);
    EXPECT_TRUE(notice->active_self());
    EXPECT_FALSE(Rewarded_Ads::IsEventHandlerRegistered("Pay"));
    // The notice lasts 5 s: it is still up after 4.8 s and gone after another 0.4 s, at 5.2 s.
    Seconds(4.8f);
    EXPECT_TRUE(notice->active_self());
    Seconds(0.4f);
    EXPECT_FALSE(notice->active_self());

    // With failure handlers the notice stays hidden: the handlers tell the player instead.
    Rewarded_Ads::onFailedRewarded.Add(*payee, "Failed");
    Request();
    EXPECT_EQ(payee->failed, 1);
    EXPECT_FALSE(notice->active_self());
    EXPECT_FALSE(Rewarded_Ads::IsEventHandlerRegistered("Pay"));
}

TEST_F(RewardedAdsTest, NoVideoNoHandlersAndNoNoticeIsInvisible) {
    Load(0);
    // Cleared before the object is destroyed, so the component is not left pointing at it.
    ads->noAdsUI = nullptr;
    world.Destroy(*notice);
    net->ready = false;
    engine::LogCapture log;
    Request();
    // Runs past the 5 s at which a notice would close, so a late step that needs the missing
    // object would show up here.
    Seconds(6);
    EXPECT_EQ(payee->paid, 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(Rewarded_Ads::onCompletedRewarded.empty());
}

TEST_F(RewardedAdsTest, TheNoticeClosingInTheRidingSceneClearsTheSkipFlagThere) {
    for (int scene : {0, 2}) {
        Load(scene);
        // The event is shared by the whole program, so the handler added in the first round would
        // still be there in the second.
        Rewarded_Ads::onNoAdsUIClosedInRide.Clear();
        Rewarded_Ads::onNoAdsUIClosedInRide.Add(*payee, "ClearSkip");
        net->ready = false;
        ads->ShowRewardedAd();
        Seconds(5.2f);
        // `payee` is new in each round, so its count covers one scene only: 0 for the garage and 1
        // for the riding scene.
        EXPECT_EQ(payee->cleared, scene == 2 ? 1 : 0) << "scene " << scene;
    }
}

TEST_F(RewardedAdsTest, AResultArrivingAfterTheSceneWentPaysNobody) {
    Load(0);
    Request();
    // Replaces the scene while the video is still pending. The callback held by the network comes
    // from the old scene's component, while `payee` now means the new scene's object.
    Load(2);
    net->End(ShowResult::kFinished);
    EXPECT_TRUE(Rewarded_Ads::onCompletedRewarded.empty());
    EXPECT_EQ(payee->paid, 0);
}

// After the removal b's "Pay" and a's "Failed" are left, so Has("Pay") is still true because of b.
// The first Invoke therefore gives b.paid 1, a.failed 1 and a.paid 0.
TEST(RewardEvent, RemoveTakesOnlyThatTargetsOperation) {
    engine::World world;
    auto& a = world.CreateObject("a").AddComponent<Payee>();
    auto& b = world.CreateObject("b").AddComponent<Payee>();
    services::RewardEvent event;
    event.Add(a, "Pay");
    event.Add(b, "Pay");
    event.Add(a, "Failed");
    event.Remove(a, "Pay");
    EXPECT_TRUE(event.Has("Pay"));
    event.Invoke();
    EXPECT_EQ(a.paid, 0);
    EXPECT_EQ(a.failed, 1);
    EXPECT_EQ(b.paid, 1);
    // `b` is a dangling reference from here on and must not be read. The event still holds its
    // handler, and a.failed reaching 2 shows that the other handler still runs.
    world.DestroyImmediate(b.game_object());
    event.Invoke();  // a handler whose component is gone is skipped
    EXPECT_EQ(a.failed, 2);
}

}  // namespace
