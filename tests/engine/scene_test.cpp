// Scenes by build index, objects that survive loads, and the single-instance pattern.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/world.h"

using namespace engine;

namespace {

// A component of which one copy may live. The static instance is shared by both scenes and by the
// tests of this process, so value is what tells which scene's copy was published.
struct Holder : Cloneable<Holder> {
    static inline Ref<Holder> instance;
    int value = 0;
    void Awake() override { PublishSingleInstance(instance, *this); }
};

struct SceneTest : ::testing::Test {
    World world;
    void SetUp() override {
        world.scenes().Register(0, "start", [](World& w) {
            w.CreateObject("start-thing");
            w.CreateObject("holder").AddComponent<Holder>().value = 1;
        });
        world.scenes().Register(1, "garage", [](World& w) {
            w.CreateObject("garage-thing");
            w.CreateObject("holder").AddComponent<Holder>().value = 2;  // a duplicate
        });
    }
};

TEST_F(SceneTest, LoadingReplacesTheSceneButKeepsSurvivors) {
    ASSERT_TRUE(world.LoadScene(0));
    EXPECT_EQ(world.scenes().active(), 0);
    ASSERT_TRUE(Holder::instance);
    EXPECT_EQ(Holder::instance->value, 1);
    ASSERT_TRUE(world.LoadScene(1));
    world.Frame(0.02f);  // the duplicate destroys itself at the end of the frame
    EXPECT_EQ(world.Find("start-thing"), nullptr);
    EXPECT_NE(world.Find("garage-thing"), nullptr);
    ASSERT_TRUE(Holder::instance);
    // Still 1, not 2: the holder from scene 0 stayed and the garage's copy gave way.
    EXPECT_EQ(Holder::instance->value, 1);
    EXPECT_EQ(world.FindAll<Holder>().size(), 1u);
}

TEST_F(SceneTest, LoadFromInsideAFrameHappensAtItsEnd) {
    struct Loader : Cloneable<Loader> {
        // Called while the world is updating its objects, so the scene, this component included,
        // has to stay until the frame is over.
        void Update() override { world().LoadScene(1); }
    };
    world.LoadScene(0);
    world.CreateObject("loader").AddComponent<Loader>();
    world.Frame(0.02f);
    EXPECT_EQ(world.scenes().active(), 1);
    EXPECT_EQ(world.Find("loader"), nullptr);
}

TEST_F(SceneTest, AsyncLoadCompletesOverFollowingFrames) {
    world.LoadScene(0);
    auto load = world.LoadSceneAsync(1);
    ASSERT_TRUE(load);
    world.Frame(0.02f);
    // One frame moves the load on but does not switch scenes: the old objects stay until it is
    // done, here within four frames in all.
    EXPECT_FALSE(load->is_done);
    EXPECT_GT(load->progress, 0);
    EXPECT_NE(world.Find("start-thing"), nullptr);
    for (int i = 0; i < 3; ++i) world.Frame(0.02f);
    EXPECT_TRUE(load->is_done);
    EXPECT_EQ(world.scenes().active(), 1);
}

TEST_F(SceneTest, UnknownIndexIsAnError) {
    LogCapture capture;
    EXPECT_FALSE(world.LoadScene(7));
    EXPECT_EQ(world.LoadSceneAsync(-1), nullptr);
    // One error each for the unregistered 7 and the negative -1.
    EXPECT_EQ(capture.errors(), 2);
}

}  // namespace
