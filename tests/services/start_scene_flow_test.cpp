// From the start scene into the garage: the bridge's wait, the splash's timer and its answers,
// and the stored splash marker.
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/memory_store.h"
#include "engine/world.h"
#include "services/scene_bridge.h"
#include "services/start_promp.h"

namespace {

using services::SceneBridge;
using services::StartPromp;

struct StartSceneFlowTest : ::testing::Test {
    engine::World world;
    engine::MemoryStore* store = nullptr;
    StartPromp* promp = nullptr;
    engine::GameObject* splash = nullptr;
    bool with_bridge = false;

    void SetUp() override {
        StartPromp::startup = false;
        auto owned = std::make_unique<engine::MemoryStore>();
        store = owned.get();
        world.Provide<engine::KeyValueStore>(std::move(owned));
        world.scenes().Register(0, "start", [this](engine::World& w) {
            if (with_bridge)
                w.CreateObject("Bridge").AddComponent<SceneBridge>();
            else {
                promp = &w.CreateObject("StartPromp").AddComponent<StartPromp>();
                splash = &w.CreateObject("Splash");
                promp->splashScreen = splash;
            }
        });
        world.scenes().Register(1, "garage", [](engine::World&) {});
    }
    void TearDown() override { StartPromp::startup = false; }
    void Start() {
        world.LoadScene(0);
        world.Frame(0.02f);
    }
    /// Frames of 0.1 s until the garage is the active scene; the seconds it took, or -1.
    float SecondsUntilGarage(float limit) {
        for (float t = 0; t < limit; t += 0.1f) {
            world.Frame(0.1f);
            if (world.scenes().active() == 1)
                return t + 0.1f;
        }
        return -1;
    }
};

TEST_F(StartSceneFlowTest, TheBridgeLoadsTheGarageAfterSixSecondsOfGameTime) {
    with_bridge = true;
    Start();
    float t = SecondsUntilGarage(8);
    EXPECT_GT(t, 5.9f);
    EXPECT_LT(t, 6.6f);
}

TEST_F(StartSceneFlowTest, AnUnansweredSplashLoadsTheGarageAfterTenSeconds) {
    engine::LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains("Splash:0"));
    EXPECT_TRUE(splash->active_self());
    float t = SecondsUntilGarage(12);
    EXPECT_GT(t, 9.9f);
    EXPECT_LT(t, 10.6f);
    EXPECT_TRUE(StartPromp::startup);
    // Marked 1 when its timer loaded the garage, 0 once the prompt went with the start scene.
    EXPECT_EQ(store->GetInt("Splashads"), 0);
}

TEST_F(StartSceneFlowTest, SplashAnsweredBeforeItsTimerLoadsNothing) {
    for (const char* answer : {"Nothanks", "Yes_sure"}) {
        StartPromp::startup = false;
        Start();
        world.Frame(3);
        ASSERT_TRUE(promp->CallOperation(answer));
        EXPECT_EQ(SecondsUntilGarage(12), -1) << answer;
        EXPECT_EQ(store->GetInt("Splashads"), 0) << answer;
    }
    // Handled once in this run: a later visit no longer shows it.
    Start();
    EXPECT_FALSE(splash->active_self());
}

TEST_F(StartSceneFlowTest, BothTimersStandStillWhileTheGameIsPaused) {
    for (bool bridge : {true, false}) {
        with_bridge = bridge;
        StartPromp::startup = false;
        Start();
        world.time().time_scale = 0;
        EXPECT_EQ(SecondsUntilGarage(15), -1) << (bridge ? "bridge" : "splash");
        world.time().time_scale = 1;
        EXPECT_NE(SecondsUntilGarage(11), -1) << (bridge ? "bridge" : "splash");
    }
}

TEST_F(StartSceneFlowTest, TheSplashMarkerIsLoggedAsStored) {
    store->SetInt("Splashads", 1);
    engine::LogCapture log;
    Start();
    EXPECT_TRUE(log.Contains("Splash:1"));
}

}  // namespace
