// Source behaviour on the silent device: the state game logic reads, with time stepped by hand.
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/headless/silent_audio.h"
#include "engine/scene/world.h"
#include "tests/engine/audio/wave_capture.h"

namespace {

using namespace engine;

// Owns a world with a silent device. Playback moves only when a test steps frames, so positions
// can be computed exactly; device_ merely points at the device the world holds.
class SilentSourceTest : public ::testing::Test {
protected:
    SilentSourceTest() { device_ = &world_.Provide<AudioDevice>(CreateSilentAudio(world_)); }

    // The batch stays open until return, after the clip and play_on_awake are set. A source added
    // with play_on_awake true is then expected to run without any call to Play.
    AudioSource& Add(float seconds, bool play_on_awake, GameObject* parent = nullptr) {
        auto& object = world_.CreateObject("s", parent);
        World::BuildBatch batch(world_);
        auto& s = object.AddComponent<AudioSource>();
        s.clip = wheelie_test::Tone(440, seconds);
        s.play_on_awake = play_on_awake;
        return s;
    }
    // With the default step, ten frames make one second of game time.
    void Step(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) world_.Frame(dt);
    }

    World world_;
    AudioDevice* device_;
};

TEST_F(SilentSourceTest, OneShotRunsForItsLengthOverPitch) {
    auto& s = Add(1.0f, false);
    s.pitch = 2;
    s.Play();
    // Four frames of 0.1 s at pitch 2 cover 0.8 s of the clip. Two more would reach 1.2 s, past
    // its 1 s end, so the source stops and its time returns to zero.
    Step(4);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.8f, 1e-3f);
    Step(2);
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(s.time(), 0.0f);
}

TEST_F(SilentSourceTest, LoopWrapsAndPauseHoldsItsPlace) {
    auto& s = Add(0.5f, true);
    s.loop = true;
    // 0.7 s into a 0.5 s loop is 0.2 s into the second pass. The three paused frames below add
    // nothing, so one frame after resuming gives 0.3 s.
    Step(7);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.2f, 1e-3f);
    s.Pause();
    Step(3);
    EXPECT_TRUE(s.is_paused());
    EXPECT_FALSE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.2f, 1e-3f);
    s.UnPause();
    Step(1);
    EXPECT_NEAR(s.time(), 0.3f, 1e-3f);
}

TEST_F(SilentSourceTest, GlobalPauseFreezesEverySourceWhichStillCountsAsPlaying) {
    auto& a = Add(2.0f, true);
    auto& b = Add(2.0f, true);
    Step(2);
    // Unlike a pause on one source, the device-wide pause leaves is_playing true. Game logic
    // waiting for a sound to end therefore doesn't take the pause for its end.
    device_->SetPaused(true);
    Step(5);
    EXPECT_TRUE(a.is_playing());
    EXPECT_NEAR(a.time(), 0.2f, 1e-3f);
    EXPECT_NEAR(b.time(), 0.2f, 1e-3f);
    device_->SetPaused(false);
    Step(1);
    EXPECT_NEAR(b.time(), 0.3f, 1e-3f);
}

TEST_F(SilentSourceTest, HiddenObjectFallsSilentAndStartsOverWhenShown) {
    auto& parent = world_.CreateObject("Sound");
    auto& engine_layer = Add(1.0f, true, &parent);
    engine_layer.loop = true;
    auto& one_shot = Add(1.0f, false, &parent);
    one_shot.Play();
    Step(3);
    parent.SetActive(false);
    EXPECT_FALSE(engine_layer.is_playing());
    EXPECT_FALSE(one_shot.is_playing());
    one_shot.Play();  // inactive sources ignore Play
    EXPECT_FALSE(one_shot.is_playing());
    // Showing the parent restarts only the play_on_awake source, from zero and before any frame
    // runs. The one-shot stays quiet because hiding ended its first Play and the second was made
    // while inactive.
    parent.SetActive(true);
    EXPECT_TRUE(engine_layer.is_playing());
    EXPECT_EQ(engine_layer.time(), 0.0f);
    EXPECT_FALSE(one_shot.is_playing());
}

TEST_F(SilentSourceTest, NewClipStopsTheOldOneSoPlayIfNotPlayingSwitches) {
    auto& s = Add(1.0f, true);
    Step(2);
    // Assigning the clip stops playback at once, without waiting for a frame. The later Play
    // begins at zero, so one frame gives 0.1 s and nothing of the old 0.2 s is carried over.
    s.clip = wheelie_test::Tone(880, 1.0f);
    EXPECT_FALSE(s.is_playing());
    Step(1);
    s.Play();
    Step(1);
    EXPECT_TRUE(s.is_playing());
    EXPECT_NEAR(s.time(), 0.1f, 1e-3f);
}

TEST_F(SilentSourceTest, CopiedObjectGetsAVoiceOfItsOwn) {
    auto& original = Add(1.0f, true);
    original.loop = true;
    Step(3);
    auto& copy = world_.Instantiate(original.game_object());
    auto* copied = copy.GetComponent<AudioSource>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->loop);
    // The original was at 0.3 s when copied. After one frame it is at 0.4 s and the copy at 0.1 s,
    // so settings are copied but the playing position is not.
    Step(1);
    EXPECT_NEAR(copied->time(), 0.1f, 1e-3f);
    EXPECT_NEAR(original.time(), 0.4f, 1e-3f);
    copied->Stop();
    EXPECT_TRUE(original.is_playing());
}

TEST_F(SilentSourceTest, ClipStillBeingMadePlaysOnceReadyUnlessCalledOffMeanwhile) {
    struct Case {
        const char* what;
        // Runs between Play on the unfinished clip and the moment that clip is filled; null means
        // nothing happens in between.
        std::function<void(AudioSource&)> meanwhile;
        bool plays;
    };
    const Case cases[] = {
        {"left alone", nullptr, true},
        {"stopped", [](AudioSource& s) { s.Stop(); }, false},
        {"given a clip that is ready",
         [](AudioSource& s) { s.clip = wheelie_test::Tone(880, 1.0f); }, false},
        {"hidden", [](AudioSource& s) { s.game_object().SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto later = AudioClip::CreatePending("later");
        auto& s = Add(1.0f, false);
        s.clip = later;
        s.Play();
        // Time spent waiting for the clip must not count. After filling, one frame gives 0.1 s
        // rather than 0.3 s.
        Step(2);
        EXPECT_FALSE(s.is_playing());
        EXPECT_EQ(s.time(), 0.0f);
        if (c.meanwhile)
            c.meanwhile(s);
        ASSERT_TRUE(later->Fill(*wheelie_test::Tone(440, 1.0f)));
        Step(1);
        EXPECT_EQ(s.is_playing(), c.plays);
        if (c.plays) {
            EXPECT_NEAR(s.time(), 0.1f, 1e-3f) << "from its beginning";
        }
    }
}

TEST(PendingAudioClip, IsFilledOnceFromAReadyClip) {
    auto clip = AudioClip::CreatePending("later");
    EXPECT_FALSE(clip->ready());
    EXPECT_EQ(clip->length(), 0.0f);
    EXPECT_FALSE(clip->Fill(*AudioClip::CreatePending("other")));
    // Two channels of 2205 samples at 22050 Hz last 0.1 s. Filling takes over the audio format and
    // samples, while the clip keeps its own name and id.
    auto stereo = AudioClip::Create("made", 2, 22050, std::vector<std::int16_t>(2 * 2205, 7));
    ASSERT_TRUE(clip->Fill(*stereo));
    EXPECT_TRUE(clip->ready());
    EXPECT_EQ(clip->name(), "later");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_NEAR(clip->length(), 0.1f, 1e-6f);
    EXPECT_EQ(clip->samples(), stereo->samples());
    EXPECT_NE(clip->id(), stereo->id()) << "device buffers are keyed by the clip's own id";
    EXPECT_FALSE(clip->Fill(*wheelie_test::Tone(440, 1.0f))) << "filled once";
    EXPECT_EQ(clip->channels(), 2);
}

TEST(AudioSourceWithoutDevice, DoesNothing) {
    World world;
    auto& s = world.CreateObject("s").AddComponent<AudioSource>();
    s.clip = wheelie_test::Tone(440, 0.1f);
    s.Play();
    world.Frame(0.1f);
    EXPECT_FALSE(s.is_playing());
}

}  // namespace
