// The HUD's air-time display on its own: the collector's two flags are set by hand, frame by
// frame, and the display times, grades and pays from them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "economy/stored_keys.h"
#include "engine/core/log.h"
#include "engine/platform/memory_store.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "hud/data_collector.h"
#include "hud/zel_cam_3d_air.h"

namespace {

using engine::GameObject;

// A power of two: 32 frames are exactly 0.5 s of flight.
constexpr float kFrame = 1.0f / 64;

// A world holding the display, its collector and a money store, wired by hand. The pointers refer
// to things the world owns, so they are valid only while the rig lives.
class AirDisplay {
public:
    AirDisplay() {
        // The instance is static and would carry over from an earlier rig, so it is cleared before
        // this world gets its own collector.
        hud::DataCollector::_instance.reset();
        store = &world.Provide<engine::KeyValueStore>(std::make_unique<engine::MemoryStore>());
        dc = &world.CreateObject("Collector").AddComponent<hud::DataCollector>();
        GameObject& canvas = world.CreateObject("HUD");
        air = &world.CreateObject("AirTime").AddComponent<hud::ZelCam_3d_Air>();
        air->airUI = &world.CreateObject("AirUI", &canvas);
        air->airText =
            &world.CreateObject("AirText", air->airUI.get()).AddComponent<engine::ui::Text>();
        air->airTimeRewardObj = &world.CreateObject("Reward", &canvas);
        air->complimentTxt = &world.CreateObject("Compliment", air->airTimeRewardObj.get())
                                  .AddComponent<engine::ui::Text>();
        air->moneyTxt = &world.CreateObject("Money", air->airTimeRewardObj.get())
                             .AddComponent<engine::ui::Text>();
        // The first frame runs with no flight flagged, so each test starts with the air UI already
        // hidden.
        world.Frame(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    /// A counted flight of `frames` frames, then the frame that judges it.
    void Fly(int frames, bool level = true) {
        // The flag drops before the last frame, so exactly `frames` frames are timed and the next
        // one sees the landing together with its verdict.
        dc->airTimersStartNow = true;
        Frames(frames);
        dc->airTimersStartNow = false;
        dc->jumpedSuccessfuly = level;
        Frames(1);
    }
    int Money() const { return store->GetInt(economy::keys::kMoney); }
    bool PopUp() const { return air->airTimeRewardObj->active_self(); }

    engine::World world;
    engine::KeyValueStore* store = nullptr;
    hud::DataCollector* dc = nullptr;
    hud::ZelCam_3d_Air* air = nullptr;
};

TEST(AirTimeDisplay, LevelLandingsAreGradedByFlightTimeAndPaidWhenThePopUpCloses) {
    struct Case {
        int frames;
        const char* grade;
        const char* amount;
        int pay;
    };
    // Time is frames / 64, and the lower bound of a grade belongs to it: 32 frames are 0.5 s, 64
    // are 1 s, 128 are 2 s and 192 are 3 s. At 63 frames, 0.98 s, the lower grade still holds.
    const Case cases[] = {
        {31, "", "", 0},  // 0.48 s
        {32, "GOOD JUMP!", "+50$", 50},
        {63, "GOOD JUMP!", "+50$", 50},
        {64, "AMAZING JUMP!", "+100$", 100},
        {128, "INCREDIBLE JUMP!", "+200$", 200},
        {192, "EXTREME JUMP!", "+300$", 300},
        {400, "EXTREME JUMP!", "+300$", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        AirDisplay d;
        engine::LogCapture log;
        EXPECT_FALSE(d.air->airUI->active_self());
        d.dc->airTimersStartNow = true;
        d.Frames(c.frames);
        EXPECT_TRUE(d.air->airUI->active_self());
        d.dc->airTimersStartNow = false;
        d.Frames(1);
        EXPECT_FALSE(d.air->airUI->active_self());
        EXPECT_FALSE(d.air->startedAirTime);
        EXPECT_EQ(d.air->airTime, 0);
        EXPECT_EQ(d.PopUp(), c.pay > 0);
        EXPECT_EQ(d.air->complimentTxt->text, c.grade);
        EXPECT_EQ(d.air->moneyTxt->text, c.amount);
        // Open for 1.2 s; paid as it closes.
        d.Frames(75);
        // 75 frames after the judging one are 1.17 s, just short of closing; three more make 1.22
        // s.
        EXPECT_EQ(d.Money(), 0);
        d.Frames(3);
        EXPECT_FALSE(d.PopUp());
        EXPECT_EQ(d.Money(), c.pay);
        EXPECT_EQ(log.CountContaining("for jump!"), c.pay > 0 ? 1 : 0);
        if (c.pay > 0) {
            EXPECT_TRUE(log.Contains("Added " + std::to_string(c.pay) + "$ for jump!"));
        }
    }
}

TEST(AirTimeDisplay, TwoPayoutsPendingAtOncePayEachJumpsOwnAmount) {
    AirDisplay d;
    d.store->SetInt(economy::keys::kMoney, 1000);
    d.Fly(128);  // 200
    d.Frames(6);
    d.Fly(40);  // 50, landing well within the first pop-up's 1.2 s
    // The field now holds the second jump's 50 while the first jump's 200 is still unpaid, so each
    // payout has to keep its own amount.
    EXPECT_EQ(d.air->amtToAdd, 50);
    d.Frames(40);
    // The first landing was 6 + 41 + 40 = 87 frames ago, 1.36 s, and has paid; the second was 40
    // frames ago, 0.63 s, and has not.
    EXPECT_EQ(d.Money(), 1200);
    d.Frames(60);
    EXPECT_EQ(d.Money(), 1250);
}

TEST(AirTimeDisplay, AnOffLevelLandingIsLoggedAndPaysNothing) {
    AirDisplay d;
    engine::LogCapture log;
    // 200 frames are over 3 s, enough for the top grade, so only the level flag can refuse the
    // pay.
    d.Fly(200, false);
    EXPECT_TRUE(log.Contains("<color=yellow>JUMP UNSUCCESSFUL!</color>"));
    EXPECT_FALSE(d.PopUp());
    d.Frames(100);
    EXPECT_EQ(d.Money(), 0);
    EXPECT_FALSE(log.Contains("for jump!"));
}

TEST(AirTimeDisplay, ANewFlightHidesThePopUpButItsPayoutFollows) {
    AirDisplay d;
    d.Fly(64);
    ASSERT_TRUE(d.PopUp());
    d.dc->airTimersStartNow = true;
    d.Frames(2);
    EXPECT_FALSE(d.PopUp());
    d.Frames(80);
    // 82 frames, 1.28 s, have passed since the landing and the second flight is still up, so the
    // 100 can only be the first jump's.
    EXPECT_EQ(d.Money(), 100);
}

TEST(AirTimeDisplay, RunningTimeShowsAtMostOneDecimal) {
    const std::pair<float, const char*> cases[] = {
        {0, "0s"},     {0.3f, "0.3s"}, {1, "1s"},         {1.04f, "1s"},
        {1.96f, "2s"}, {2.5f, "2.5s"}, {12.34f, "12.3s"},
    };
    // The value is rounded to one decimal and a zero decimal is dropped: 1.04 becomes 1.0 and
    // shows "1s", 1.96 becomes 2.0 and shows "2s".
    for (auto [seconds, text] : cases) EXPECT_EQ(hud::ZelCam_3d_Air::AirTimeText(seconds), text);
    AirDisplay d;
    d.dc->airTimersStartNow = true;
    d.Frames(96);
    EXPECT_EQ(d.air->airText->text, "1.5s");
}

}  // namespace
