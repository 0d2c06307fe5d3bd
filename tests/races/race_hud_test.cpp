// The HUD controller in a small riding scene: the pause menu and its variants, backgrounding,
// rewarded-advert buttons, the rating prompt and its triggers, the tutorial, the countdown text
// and the gear the bike is released into.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../engine/ui/ui_fixture.h"
#include "../services/fake_adverts.h"
#include "economy/stored_keys.h"
#include "engine/platform/app_services.h"
#include "engine/platform/memory_store.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "hud/race_start_effect.h"
#include "race_scene.h"
#include "services/rate_us.h"
#include "services/rewarded_ads.h"
#include "services/service_settings.h"

namespace {

using race_test::RaceScene;
using race_test::SceneOptions;
namespace keys = economy::keys;

// A null reference counts as not shown, so EXPECT_FALSE also passes for a panel that was never
// set. Only the object's own flag is read: a child of a hidden panel can still count as shown.
bool Shown(const engine::Ref<engine::GameObject>& p) {
    return p && p->active_self();
}

// The race scene with the HUD's own widgets, a store, an app with a recording URL opener, an
// advert network under the test's control and scripted keys.
struct HudScene {
    // Pass tutorial_done as false only to test the tutorial; otherwise it would open after a
    // second and freeze the game in the middle of other tests.
    explicit HudScene(const SceneOptions& options = {}, bool tutorial_done = true)
        : scene(options) {
        engine::World& w = scene.world;
        store = &w.Provide<engine::KeyValueStore>(std::make_unique<engine::MemoryStore>());
        if (tutorial_done)
            store->SetInt(keys::kTutorial, 1);
        auto opener = std::make_unique<engine::RecordingUrlOpener>();
        // The raw pointer is taken before the opener is moved into the app services; the same is
        // done for the adverts below.
        urls = opener.get();
        w.Provide(
            std::make_unique<engine::AppServices>(engine::AppFolders{}, std::move(opener), [] {}));
        auto fake = std::make_unique<FakeAdverts>();
        adverts = fake.get();
        w.Provide<engine::AdvertService>(std::move(fake));
        input = &w.Provide(std::make_unique<wheelie_test::ScriptedInput>(w));
        // These events are static and outlive a scene, so handlers left by an earlier test would
        // upset the subscription counts here.
        services::Rewarded_Ads::onCompletedRewarded.Clear();
        services::Rewarded_Ads::onNoAdsUIClosedInRide.Clear();

        hud::Selected_Car_UI& ui = *scene.ui;
        engine::World::BuildBatch batch(w);
        auto panel = [&](const char* name, engine::GameObject* parent = nullptr) {
            return engine::Ref<engine::GameObject>(&w.CreateObject(name, parent));
        };
        auto label = [&](const char* name, engine::GameObject* parent = nullptr) {
            return engine::Ref<engine::ui::Text>(
                &w.CreateObject(name, parent).AddComponent<engine::ui::Text>());
        };
        ui.pauseUI = panel("Pause");
        ui.pause_In_Race_Normal = panel("InRace", ui.pauseUI.get());
        ui.pause_InRace_FreeRoam = panel("InRaceFreeRoam", ui.pauseUI.get());
        ui.pause_NotInRace = panel("NotInRace", ui.pauseUI.get());
        ui.levelNumberTxt = label("Level", ui.pauseUI.get());
        ui.tutorialInterface = panel("Tutorial");
        ui.part1 = panel("Part1", ui.tutorialInterface.get());
        ui.part2 = panel("Part2", ui.tutorialInterface.get());
        ui.part3 = panel("Part3", ui.tutorialInterface.get());
        ui.part2->SetActive(false);
        ui.part3->SetActive(false);
        ui.nextBTNText = label("Next", ui.tutorialInterface.get());
        ui.RatingPrompt = panel("Rating");
        auto& rate = ui.RatingPrompt->AddComponent<services::RateUs>();
        // Two separate textures, so that comparing sprite pointers tells a gold star from a blank
        // one.
        rate.GoldStar = std::make_shared<engine::Texture>(1, 1);
        rate.blankStar = std::make_shared<engine::Texture>(1, 1);
        for (auto& star : rate.stars)
            star = &w.CreateObject("Star", ui.RatingPrompt.get()).AddComponent<engine::ui::Image>();
        ui.RatingPrompt->SetActive(false);
        ui.gameUI = panel("GameUI");
        ui.photographyUI = panel("PhotoUI");
        auto& ads_object = w.CreateObject("Ads");
        ads = &ads_object.AddComponent<services::Rewarded_Ads>();
        ui.theRADS = ads;
        ui.email = "ride@example.org";
        ui.theSM = scene.sound;
    }
    hud::Selected_Car_UI& ui() { return *scene.ui; }
    // Holds the key for one frame and releases it for the next, so that a second Press of the same
    // key is seen as a new press and not as one long hold.
    void Press(engine::Key key) {
        input->Queue([key](engine::Input& in) { in.SetKey(key, true); });
        scene.Run(1.0f / 60);
        input->Queue([key](engine::Input& in) { in.SetKey(key, false); });
        scene.Run(1.0f / 60);
    }
    // Rides into the start of `level` and accepts its race.
    races::Checkpoint_Resetter& Accept(int level) {
        // The first run lets the scene finish its start, and the one after RideInto lets the
        // prompt appear. On return the race is accepted but its countdown has not yet run; a test
        // that needs moving clocks must run the scene further.
        scene.Run(0.1f);
        scene.RideInto(level);
        scene.Run(0.1f);
        races::Checkpoint_Resetter& cr = scene.cr();
        EXPECT_TRUE(Shown(cr.raceStartPrompt));
        cr.ConfirmRaceStart();
        return cr;
    }

    RaceScene scene;
    // These pointers own nothing. The constructor sets them, and their objects belong to the world
    // inside scene, so they are valid only as long as this fixture is.
    engine::KeyValueStore* store = nullptr;
    engine::RecordingUrlOpener* urls = nullptr;
    FakeAdverts* adverts = nullptr;
    wheelie_test::ScriptedInput* input = nullptr;
    services::Rewarded_Ads* ads = nullptr;
};

// The modes here are plain numbers: 1 for checkpoint, 2 for parkour and 3 for AI race. The first
// level of the mode is taken off and one added, so mode 1 with level 24 gives 24 - 10 + 1 = 15.
TEST(PauseMenu, LevelTextCountsWithinItsMode) {
    struct Case {
        int mode, level;
        const char* text;
    } cases[] = {{1, 10, "LVL.01"}, {1, 24, "LVL.15"}, {2, 0, "LVL.01"},
                 {2, 9, "LVL.10"},  {3, 25, "LVL.01"}, {3, 34, "LVL.10"}};
    for (const Case& c : cases)
        EXPECT_EQ(hud::Selected_Car_UI::LevelText(c.mode, c.level), c.text)
            << c.mode << " " << c.level;
}

TEST(PauseMenu, InACheckpointRaceShowsTheLevelAndFreezesTheGame) {
    HudScene h(
        {.mode = races::gameModes::checkpoint, .level = RaceScene::kCourseLevel, .editor_mode = 1});
    h.scene.Run(0.1f);
    auto& cs = *h.scene.cs;
    ASSERT_TRUE(h.scene.cr().playerInRace);
    // The level text depends on this number as well as on the level: LVL.02 in mode 1 means level
    // 11, the second checkpoint level.
    cs.selectedMode = 1;
    h.scene.Run(3.5f);  // past the countdown: both clocks run
    // Without running clocks the comparison further down would pass even if the menu froze
    // nothing.
    ASSERT_TRUE(h.scene.cr().startRecordingTime);
    h.ui().ShowPauseUI(true);
    EXPECT_TRUE(Shown(h.ui().pauseUI));
    EXPECT_TRUE(Shown(h.ui().pause_In_Race_Normal));
    EXPECT_FALSE(Shown(h.ui().pause_InRace_FreeRoam));
    EXPECT_FALSE(Shown(h.ui().pause_NotInRace));
    EXPECT_TRUE(h.ui().levelNumberTxt->game_object().active_self());
    EXPECT_EQ(h.ui().levelNumberTxt->text, "LVL.02");
    EXPECT_EQ(h.scene.world.time().time_scale, 0);
    EXPECT_TRUE(h.scene.sound->bikeSoundsOff);
    // Both race clocks stand still while the menu is open.
    const float clock = h.scene.cr().raceTimer, left = h.scene.cr().timeToComplete;
    h.scene.Run(2.0f);
    // Exact equality is meant: at a time scale of 0 not even a small step may be added.
    EXPECT_EQ(h.scene.cr().raceTimer, clock);
    EXPECT_EQ(h.scene.cr().timeToComplete, left);
    h.ui().ShowPauseUI(false);
    EXPECT_FALSE(Shown(h.ui().pauseUI));
    EXPECT_EQ(h.scene.world.time().time_scale, 1);
    EXPECT_FALSE(h.scene.sound->bikeSoundsOff);
}

// The menu has three variants and exactly one may show. A race accepted during free ride gets its
// own variant and no level number, unlike a race started from a chosen mode in the test above.
TEST(PauseMenu, FreeRideVariantsInAndOutOfARace) {
    HudScene h;
    h.scene.Run(0.1f);
    h.ui().ShowPauseUI(true);
    EXPECT_TRUE(Shown(h.ui().pause_NotInRace));
    EXPECT_FALSE(Shown(h.ui().pause_In_Race_Normal));
    EXPECT_FALSE(Shown(h.ui().pause_InRace_FreeRoam));
    EXPECT_FALSE(h.ui().levelNumberTxt->game_object().active_self());
    // The menu has to close first, because Accept rides into a start and needs game time to run.
    h.ui().ShowPauseUI(false);

    h.Accept(RaceScene::kCourseLevel);
    h.ui().ShowPauseUI(true);
    EXPECT_TRUE(Shown(h.ui().pause_InRace_FreeRoam));
    EXPECT_FALSE(Shown(h.ui().pause_In_Race_Normal));
    EXPECT_FALSE(Shown(h.ui().pause_NotInRace));
    EXPECT_FALSE(h.ui().levelNumberTxt->game_object().active_self());
}

TEST(PauseMenu, EscapeAndThePadsStartOpenAndCloseIt) {
    HudScene h;
    h.scene.Run(0.1f);
    h.Press(engine::Key::kEscape);
    EXPECT_TRUE(Shown(h.ui().pauseUI));
    EXPECT_EQ(h.scene.world.time().time_scale, 0);
    // The second press has to be noticed while the time scale is 0, so the key must be read in a
    // way that does not depend on game time.
    h.Press(engine::Key::kEscape);
    EXPECT_FALSE(Shown(h.ui().pauseUI));
    EXPECT_EQ(h.scene.world.time().time_scale, 1);
    h.input->Queue(
        [](engine::Input& in) { in.SetGamepadButton(engine::GamepadButton::kStart, true); });
    h.scene.Run(1.0f / 60);
    EXPECT_TRUE(Shown(h.ui().pauseUI));
}

TEST(PauseMenu, BackgroundingOpensItUnlessAResultOrTheSkipAdvertIsUp) {
    using Panel = engine::Ref<engine::GameObject> hud::Selected_Car_UI::*;
    const Panel blockers[] = {
        &hud::Selected_Car_UI::checkpointLose_Screen, &hud::Selected_Car_UI::driftLose_Screen,
        &hud::Selected_Car_UI::raceEndPrompt_Checkpoint, &hud::Selected_Car_UI::raceEndPrompt_Drift,
        &hud::Selected_Car_UI::raceEndPrompt_Parkour};
    // Each blocker gets a fresh scene, so one panel left open cannot hide the failure of another.
    for (Panel blocker : blockers) {
        HudScene h;
        h.scene.Run(0.1f);
        (h.ui().*blocker)->SetActive(true);
        h.scene.world.SetAppPaused(true);
        EXPECT_FALSE(Shown(h.ui().pauseUI)) << (h.ui().*blocker)->name;
    }
    {
        HudScene h;
        h.scene.Run(0.1f);
        // The skip advert can itself send the app to the background, and the pause menu must not
        // be waiting when the rider returns from it.
        h.ui().SkipvideoWatch = true;
        h.scene.world.SetAppPaused(true);
        EXPECT_FALSE(Shown(h.ui().pauseUI));
    }
    HudScene h;
    h.scene.Run(0.1f);
    // Coming back to the foreground must not open the menu; only the change to paused does.
    h.scene.world.SetAppPaused(false);
    EXPECT_FALSE(Shown(h.ui().pauseUI));
    h.scene.world.SetAppPaused(true);
    EXPECT_TRUE(Shown(h.ui().pauseUI));
}

TEST(RewardedButtons, TwoPressesSubscribeOnceAndAFailedVideoDropsIt) {
    HudScene h;
    h.scene.Run(0.1f);
    h.ui().Double_Reward();
    h.ui().Double_Reward();
    // One subscription for two presses matters because every handler on the event runs on
    // completion, and a second one would pay the reward twice.
    EXPECT_EQ(services::Rewarded_Ads::onCompletedRewarded.size(), 1);
    // A skipped video earns nothing, so its handler has to go; left in place, it would pay out on
    // the next completed video, whichever button asked for that one.
    h.adverts->End(engine::ShowResult::kSkipped);
    EXPECT_TRUE(services::Rewarded_Ads::onCompletedRewarded.empty());
    // Pressed again, it subscribes again.
    h.ui().Checkpoint_Continue();
    EXPECT_TRUE(services::Rewarded_Ads::IsEventHandlerRegistered("Checkpoint_Continue_CallBack"));
}

TEST(RewardedButtons, SkipAdvertFlagLastsUntilTheNoAdvertNoticeCloses) {
    HudScene h;
    h.Accept(RaceScene::kCourseLevel);
    // With no advert to show, the press still raises the flag but subscribes nothing. Closing the
    // notice has to clear the flag, or it would go on keeping the pause menu shut when the app is
    // backgrounded.
    h.adverts->ready = false;
    h.ui().SkipCP();
    EXPECT_TRUE(h.ui().SkipvideoWatch);
    EXPECT_TRUE(services::Rewarded_Ads::onCompletedRewarded.empty());
    services::Rewarded_Ads::onNoAdsUIClosedInRide.Invoke();
    EXPECT_FALSE(h.ui().SkipvideoWatch);
}

TEST(RewardedButtons, NoSkipOnTheLastCheckpoint) {
    HudScene h;
    auto& cr = h.Accept(RaceScene::kCourseLevel);
    // With as many collected as allCPs holds, AreWeOnLastCheckpoint is true and the press must end
    // before it asks for an advert or raises the flag.
    cr.checkpointsCollected = static_cast<int>(cr.allCPs.size());
    ASSERT_TRUE(cr.AreWeOnLastCheckpoint());
    h.ui().SkipCP();
    EXPECT_EQ(h.adverts->shows, 0);
    EXPECT_FALSE(h.ui().SkipvideoWatch);
}

// The prompt comes at 1 completion and from 5 upwards. Showing it sets the counter to 2, so the
// next one is three completions away: 2, 3, 4, then 5 asks again. NextRace itself adds nothing to
// the counter.
TEST(Rating, NextRaceAsksForARatingAtTheRightCompletions) {
    struct Case {
        int mode_complete;
        bool prompt;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, false}, {5, true}, {6, true}};
    for (const Case& c : cases) {
        HudScene h;
        h.scene.Run(0.1f);
        h.store->SetInt(keys::kModeComplete, c.mode_complete);
        h.ui().NextRace();
        EXPECT_EQ(Shown(h.ui().RatingPrompt), c.prompt) << c.mode_complete;
        EXPECT_EQ(h.store->GetInt(keys::kModeComplete), c.prompt ? 2 : c.mode_complete);
    }
    HudScene rated;
    rated.scene.Run(0.1f);
    // The counter below would ask for a rating, so only this flag can be what keeps the prompt
    // closed.
    rated.store->SetInt(keys::kRatingDone, 1);
    rated.store->SetInt(keys::kModeComplete, 1);
    rated.ui().NextRace();
    EXPECT_FALSE(Shown(rated.ui().RatingPrompt));
}

// The counter goes 0, 1, 2, 3 and then back to 1, with an offer on the steps from 0 and from 3.
// Exits 1, 4 and 7 therefore offer a rating. The offer is only a stored flag for the garage; no
// prompt opens here.
TEST(Rating, PauseExitsOfferItFirstAndThenEveryThirdTime) {
    HudScene h;
    h.scene.Run(0.1f);
    struct Step {
        int before, after;
        bool offered;
    } steps[] = {{0, 1, true}, {1, 2, false}, {2, 3, false}, {3, 1, true}, {1, 2, false}};
    for (const Step& s : steps) {
        // The steps form a chain, each starting from the value the last one left. Only the offer
        // flag is cleared between them.
        ASSERT_EQ(h.store->GetInt(keys::kPauseRateUs), s.before);
        h.store->SetInt(keys::kShowRateusOnGarage, 0);
        h.ui().HomePause();
        EXPECT_EQ(h.store->GetInt(keys::kPauseRateUs), s.after) << s.before;
        EXPECT_EQ(h.store->GetInt(keys::kShowRateusOnGarage), s.offered ? 1 : 0) << s.before;
    }
    // Once rated, only the counter moves.
    h.store->SetInt(keys::kRatingDone, 1);
    // For a rider who has not rated, 3 would go back to 1 and make an offer; here it simply goes
    // on to 4.
    h.store->SetInt(keys::kPauseRateUs, 3);
    h.store->SetInt(keys::kShowRateusOnGarage, 0);
    h.ui().HomePause();
    EXPECT_EQ(h.store->GetInt(keys::kPauseRateUs), 4);
    EXPECT_EQ(h.store->GetInt(keys::kShowRateusOnGarage), 0);
}

TEST(Rating, LowStarsWriteAnEscapedFeedbackMailHighStarsOpenTheStore) {
    HudScene h;
    h.scene.Run(0.1f);
    // The argument picks the action: true opens the prompt, false submits the stars chosen with
    // EnableStars.
    h.ui().RatePrompt(true);
    EXPECT_TRUE(Shown(h.ui().RatingPrompt));
    // Submitted without stars: nothing happens.
    h.ui().RatePrompt(false);
    EXPECT_TRUE(h.urls->opened().empty());
    EXPECT_TRUE(Shown(h.ui().RatingPrompt));

    h.ui().EnableStars(3);
    auto& rate = *h.ui().RatingPrompt->GetComponent<services::RateUs>();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rate.stars[i]->sprite, i < 3 ? rate.GoldStar : rate.blankStar) << i;
    h.ui().RatePrompt(false);
    ASSERT_EQ(h.urls->opened().size(), 1u);
    // Three stars still lead to a mail, while four, further down, open the store page. The blanks
    // of the subject must arrive as %20 in the address, though subjectMsg keeps the plain text.
    EXPECT_EQ(h.urls->opened()[0],
              "mailto:ride@example.org?subject=User%20Feedback%20-%203%20Star&body=");
    EXPECT_EQ(h.ui().subjectMsg, "User Feedback - 3 Star");
    EXPECT_FALSE(Shown(h.ui().RatingPrompt));
    EXPECT_EQ(h.store->GetInt(keys::kRatingDone), 1);
    // Once rated, the prompt stays closed.
    h.ui().RatePrompt(true);
    EXPECT_FALSE(Shown(h.ui().RatingPrompt));

    HudScene happy;
    happy.scene.Run(0.1f);
    happy.ui().EnableStars(4);
    // Submitting works from the chosen stars alone; this scene never opened the prompt.
    happy.ui().RatePrompt(false);
    ASSERT_EQ(happy.urls->opened().size(), 1u);
    EXPECT_EQ(happy.urls->opened()[0], services::ServiceSettings{}.StorePageUrl());
}

TEST(Rating, EscapeTurnsEveryPlusAndBlankIntoPercentTwenty) {
    // A plus in the input is kept as %2B and only the blank becomes %20. In a mail address a bare
    // plus is not read as a blank, so blanks cannot be written that way.
    EXPECT_EQ(hud::Selected_Car_UI::MyEscapeURL("a+b c&d"), "a%2Bb%20c%26d");
    EXPECT_EQ(hud::Selected_Car_UI::MyEscapeURL(""), "");
}

TEST(Tutorial, PausesOneRealSecondInAndResumesOnlyOnFinish) {
    HudScene h({}, false);
    hud::Selected_Car_UI& ui = h.ui();
    // A slowed game does not stretch the wait: it counts real time.
    h.scene.world.time().time_scale = 0.25f;
    h.scene.Run(0.9f);
    EXPECT_TRUE(Shown(ui.tutorialInterface));
    EXPECT_FALSE(Shown(ui.part1));
    EXPECT_EQ(h.scene.world.time().time_scale, 0.25f);
    h.scene.Run(0.2f);
    EXPECT_TRUE(Shown(ui.part1));
    EXPECT_EQ(h.scene.world.time().time_scale, 0);
    EXPECT_EQ(ui.nextBTNText->text, "NEXT");
    ui.Next_Tutorial();
    EXPECT_TRUE(Shown(ui.part2));
    EXPECT_FALSE(Shown(ui.part1));
    ui.Next_Tutorial();
    EXPECT_TRUE(Shown(ui.part3));
    EXPECT_EQ(ui.nextBTNText->text, "FINISH");
    EXPECT_EQ(h.scene.world.time().time_scale, 0);
    ui.Next_Tutorial();
    EXPECT_FALSE(Shown(ui.tutorialInterface));
    EXPECT_EQ(ui.tutProgress, 3);
    EXPECT_EQ(h.store->GetInt(keys::kTutorial), 1);
    // Finishing sets normal speed and does not restore the 0.25 from before the pause.
    EXPECT_EQ(h.scene.world.time().time_scale, 1);
    // A press after the end must not move the progress past 3.
    ui.Next_Tutorial();
    EXPECT_EQ(ui.tutProgress, 3);
}

TEST(Tutorial, AFinishedOneNeverShows) {
    HudScene h;
    // Runs well past the one-second mark at which an unfinished tutorial would have opened.
    h.scene.Run(1.5f);
    EXPECT_FALSE(Shown(h.ui().tutorialInterface));
    EXPECT_EQ(h.scene.world.time().time_scale, 1);
}

TEST(Countdown, BeatsCountThreeTwoOneGoAndTheFlagsGrow) {
    engine::World world;
    auto& panel = world.CreateObject("CountDown");
    auto& effect = panel.AddComponent<hud::Race_Start_Effect>();
    auto& text = world.CreateObject("Text", &panel).AddComponent<engine::ui::Text>();
    effect.countDownTxt = &text;
    effect.flag1 = &world.CreateObject("Flag1", &panel);
    effect.flag2 = &world.CreateObject("Flag2", &panel);
    // Each showing of the panel starts over, whatever the last one left.
    effect.flag1->transform().SetLocalScale({1, 7, 1});
    // The reset happens when the panel is switched on, so it is turned off and on again after the
    // flag was stretched to 7. The count then stands at 4, one above the first number shown.
    panel.SetActive(false);
    panel.SetActive(true);
    EXPECT_EQ(effect.cd, 4);
    EXPECT_FALSE(text.game_object().active_self());
    EXPECT_FALSE(effect.flag1->active_self());
    EXPECT_EQ(effect.flag1->transform().local_scale().y, 1);
    for (const char* beat : {"3", "2", "1"}) {
        // The beats are called by name, one at a time, so the count is checked without waiting for
        // real seconds.
        effect.CallOperation("IncreaseText");
        EXPECT_TRUE(text.game_object().active_self());
        EXPECT_EQ(text.text, beat);
        EXPECT_FALSE(effect.flag2->active_self());
    }
    effect.CallOperation("IncreaseText");
    EXPECT_EQ(text.text, "GO!");
    EXPECT_TRUE(effect.flag1->active_self());
    EXPECT_TRUE(effect.flag2->active_self());
    world.Frame(0.1f);
    // The flags grow by 30 a second from a height of 1, so a single frame of 0.1 s brings them to
    // 1 + 3 = 4.
    EXPECT_NEAR(effect.flag2->transform().local_scale().y, 1 + 30 * 0.1f, 1e-4);
    effect.CallOperation("HideText");
    EXPECT_FALSE(text.game_object().active_self());
}

TEST(GearRelease, TheCountdownLeavesNeutralIntoFirstWithEitherGearbox) {
    for (bool automatic : {true, false}) {
        HudScene h;
        vehicle::BikeControl& bike = *h.scene.current().control;
        bike.bikeSetting.automaticGear = automatic;
        h.Accept(RaceScene::kCourseLevel);
        // Neutral is set by hand after the race is accepted, so the change to first gear can only
        // come from what runs during the countdown or at its end.
        bike.currentGear = 0;
        bike.NeutralGear = true;
        h.scene.Run(2.0f);
        EXPECT_EQ(bike.currentGear, 0) << automatic;  // still held
        // Together with the 2 s before, this makes 3.5 s, enough for the countdown to end and
        // control to return.
        h.scene.Run(1.5f);
        EXPECT_TRUE(bike.activeControl);
        EXPECT_EQ(bike.currentGear, 1) << (automatic ? "automatic" : "manual");
        EXPECT_FALSE(bike.NeutralGear) << (automatic ? "automatic" : "manual");
    }
}

}  // namespace
