// What OpenAL Soft really mixed, read back from its wave-file writer.
#include "engine/openal/openal_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "tests/engine/audio/wave_capture.h"

namespace {

using namespace engine;
using namespace wheelie_test;

// Plays through the real mixer into a wave file. A test adds sources, runs frames against the wall
// clock, then closes the device and measures the file.
class WaveDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver settings must be in the environment before the device is created, as the
        // library reads them only once.
        file_ = PrepareWaveDriver();
        world_ = std::make_unique<World>();
        auto device = CreateOpenAlAudio(*world_);
        // A failed open would fall back to the silent device and leave no file to measure, so
        // setup stops here.
        ASSERT_EQ(device->backend(), "openal") << "the wave writer did not open";
        device_ = &world_->Provide<AudioDevice>(std::move(device));
    }

    AudioSource& AddSource(std::shared_ptr<const AudioClip> clip, float volume = 1) {
        auto& object = world_->CreateObject("source");
        World::BuildBatch batch(*world_);
        auto& source = object.AddComponent<AudioSource>();
        source.clip = std::move(clip);
        source.volume = volume;
        source.play_on_awake = false;
        return source;
    }

    /// Runs frames in real time until `done` or `timeout` seconds.
    void RunUntil(const std::function<bool()>& done, float timeout) {
        // Mixing goes on in real time, so the loop sleeps instead of only stepping frames.
        // Reaching the timeout just ends the loop without failing; the caller's later checks have
        // to notice.
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            world_->Frame(0.005f);
            if (std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count() >
                timeout)
                break;
        }
    }
    void RunFor(float seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
        // The extra second keeps the timeout from firing before the end time does.
        RunUntil([&] { return std::chrono::steady_clock::now() >= end; }, seconds + 1);
    }
    /// Plays `source` to its end, closes the device and returns what it wrote.
    Capture PlayToEnd(AudioSource& source) {
        source.Play();
        world_->Frame(0.005f);
        // The limit is the expected playing time plus 2 s of slack: a 0.8 s clip at pitch 2 may
        // take up to 2.4 s.
        RunUntil([&] { return !source.is_playing(); }, source.clip->length() / source.pitch + 2);
        return Close();
    }
    Capture Close() {
        // Destroying the world closes the device, which must happen before the file is read.
        // Afterwards device_ and all source references dangle, so a test must finish with them
        // before calling this.
        world_.reset();
        Capture c = ReadCapture(file_);
        EXPECT_GT(c.left.size(), 0u) << "no wave file at " << file_;
        return c;
    }
    /// The middle half of the sounding part of `c`.
    static std::pair<size_t, size_t> Middle(const Capture& c) {
        auto [a, b] = SoundingSpan(c.left);
        auto [ra, rb] = SoundingSpan(c.right);
        // Joins the spans of both ears, so a sound heard mostly on one side is still measured
        // whole. Left 100 to 900 and right 140 to 1100 join to 100 to 1100; a quarter, 250, comes
        // off each end, leaving 350 to 850.
        if (rb > ra) {
            a = b > a ? std::min(a, ra) : ra;
            b = std::max(b, rb);
        }
        const size_t q = (b - a) / 4;
        return {a + q, b - q};
    }

    std::string file_;
    std::unique_ptr<World> world_;
    AudioDevice* device_ = nullptr;
};

TEST_F(WaveDeviceTest, ToneAtHalfVolumeHasTheExpectedLevelInBothEars) {
    auto& source = AddSource(Tone(440, 0.5f, 0.8f), 0.5f);
    Capture c = PlayToEnd(source);
    auto [a, b] = Middle(c);
    ASSERT_GT(b - a, 4000u);
    // A sine's RMS is its peak over the square root of two, so a peak of 0.5 × 0.8 = 0.4 gives
    // about 0.283. A mono clip is expected at that full level in each ear, not shared between
    // them.
    const float expected = 0.5f * 0.8f / std::sqrt(2.0f);
    const float error_db = Db(Rms(c.left, a, b) / expected);
    EXPECT_LT(std::fabs(error_db), 1.0f) << "left off by " << error_db << " dB";
    EXPECT_LT(std::fabs(Db(Rms(c.right, a, b) / expected)), 1.0f);
    std::printf("[figure] 440 Hz at volume 0.5: RMS error %.3f dB\n", error_db);
}

TEST_F(WaveDeviceTest, PitchTwoDoublesTheFrequencyAndHalvesTheLength) {
    auto& source = AddSource(Tone(440, 0.8f), 1.0f);
    source.pitch = 2;
    Capture c = PlayToEnd(source);
    auto [a, b] = SoundingSpan(c.left);
    // 0.8 s of clip at double speed sounds for 0.4 s, and 440 Hz becomes 880 Hz.
    EXPECT_NEAR(static_cast<float>(b - a) / c.rate, 0.4f, 0.03f);
    auto [m0, m1] = Middle(c);
    EXPECT_NEAR(DominantHz(c.left, m0, m1, c.rate, 100, 2000), 880.0f, 3.0f);
}

struct FilterCase {
    const char* name;
    bool enabled;
    float cutoff_hz;
    float min_db, max_db;  // level change of a 200 Hz tone against no filter
};

class HighPassTest : public WaveDeviceTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(HighPassTest, AttenuatesA200HzToneAsItsCutOffSays) {
    // The same tone unfiltered, at a reference level known from the level test: volume 1.
    const float reference = 0.8f / std::sqrt(2.0f);
    auto& source = AddSource(Tone(200, 0.5f, 0.8f), 1.0f);
    source.high_pass = {GetParam().enabled, GetParam().cutoff_hz};
    Capture c = PlayToEnd(source);
    // A strongly filtered tone can drop below the default threshold. Sixteen-bit samples step by
    // about 3e-5, so 1e-5 counts every nonzero sample as sounding.
    auto [a, b] = SoundingSpan(c.left, 1e-5f);
    ASSERT_GT(b - a, 10000u);
    // Dropping a quarter at each end keeps the filter's response to the tone's start and stop out
    // of the level.
    const size_t q = (b - a) / 4;
    const float change = Db(Rms(c.left, a + q, b - q) / reference);
    EXPECT_GE(change, GetParam().min_db);
    EXPECT_LE(change, GetParam().max_db);
    std::printf("[figure] high-pass %s: 200 Hz tone changes by %.1f dB\n", GetParam().name, change);
}

// The cut-off far above the tone must take off at least 20 dB; -200 is no real limit, as Db
// bottoms out at -180. A disabled filter, or a cut-off below the tone, must leave the level within
// half a decibel.
INSTANTIATE_TEST_SUITE_P(Cases, HighPassTest,
                         ::testing::Values(FilterCase{"on_5000Hz", true, 5000, -200, -20},
                                           FilterCase{"off_5000Hz", false, 5000, -0.5f, 0.5f},
                                           FilterCase{"on_100Hz_sweep_floor", true, 100, -0.5f,
                                                      0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveDeviceTest, GlobalPauseSilencesEverySourceAndResumeContinues) {
    // Two peaks of 0.4 add up to at most 0.8, so the mix stays below full scale and isn't clipped.
    auto& once = AddSource(Tone(440, 0.6f, 0.4f));
    auto& looped = AddSource(Tone(660, 0.25f, 0.4f));
    looped.loop = true;
    once.Play();
    looped.Play();
    RunFor(0.2f);
    device_->SetPaused(true);
    const float paused_at = once.time();
    RunFor(0.35f);
    EXPECT_TRUE(once.is_playing()) << "held by the global pause, not stopped";
    EXPECT_NEAR(once.time(), paused_at, 0.01f);
    device_->SetPaused(false);
    RunUntil([&] { return !once.is_playing(); }, 2);
    // A looped source doesn't end by itself; stopping it together with the one-shot keeps its tail
    // out of the measured span.
    looped.Stop();
    Capture c = Close();

    // Find the silent stretch between the two sounding parts.
    const auto [a, b] = SoundingSpan(c.left);
    // Counts consecutive frames in which both ears are almost silent. Zero crossings give only
    // very short runs, so the longest run is the pause. It lasted about 0.35 s, and asking for
    // 0.25 s leaves room for buffering.
    size_t longest = 0, run = 0;
    for (size_t i = a; i < b; ++i) {
        run = (std::fabs(c.left[i]) < 1e-3f && std::fabs(c.right[i]) < 1e-3f) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_GT(static_cast<float>(longest) / c.rate, 0.25f) << "both sources fall silent";
    // The one-shot plays its 0.6 s in two parts: sounding time is the clip plus the gap.
    const float total = static_cast<float>(b - a) / c.rate;
    // About 0.2 s sounds before the pause and 0.4 s after it. A restart from the beginning would
    // give about 0.8 s and fail.
    EXPECT_NEAR(total - static_cast<float>(longest) / c.rate, 0.6f, 0.06f);
}

struct PanCase {
    const char* name;
    float listener_yaw;  // degrees about Y
    bool right_louder;
};

class SpatialTest : public WaveDeviceTest, public ::testing::WithParamInterface<PanCase> {};

TEST_P(SpatialTest, SourceOnTheListenersRightIsLouderOnTheRight) {
    auto& ears = world_->CreateObject("camera");
    ears.AddComponent<AudioListener>();
    ears.transform().SetEulerAngles({0, GetParam().listener_yaw, 0});
    auto& source = AddSource(Tone(440, 0.4f));
    source.spatial = true;
    // Facing forward, +X is on the listener's right; turning the listener by 180 degrees puts the
    // same source on the left.
    source.transform().SetPosition({3, 0, 0});
    // Scale is no part of a source's sound.
    source.transform().SetLocalScale({50, 50, 50});
    world_->Frame(0.005f);
    Capture c = PlayToEnd(source);
    auto [a, b] = Middle(c);
    const float right_over_left = Db(Rms(c.right, a, b) / Rms(c.left, a, b));
    // 6 dB is roughly a factor of two in amplitude, well beyond any rounding in the samples.
    if (GetParam().right_louder) {
        EXPECT_GT(right_over_left, 6.0f);
    } else {
        EXPECT_LT(right_over_left, -6.0f);
    }
    // Inverse distance from 1 m: 3 m away is at a third of the level, in total power.
    const float power =
        Rms(c.left, a, b) * Rms(c.left, a, b) + Rms(c.right, a, b) * Rms(c.right, a, b);
    // A third of the level is about -9.5 dB, so the -6 dB bound leaves some 3.5 dB of margin. The
    // huge scale set above would break this if it affected distance.
    EXPECT_LT(Db(std::sqrt(power) / (0.8f / std::sqrt(2.0f))), -6.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpatialTest,
                         ::testing::Values(PanCase{"facing_forward", 0, true},
                                           PanCase{"facing_back", 180, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenAlFallback, MissingDeviceRunsSilentWithOneLogLine) {
    // Needed even though no file is read: this test may make the process's first OpenAL call,
    // which fixes the configuration for the tests after it.
    PrepareWaveDriver();
    World world;
    LogCapture log;
    auto device = CreateOpenAlAudio(world, {.device_name = "no such sound card"});
    EXPECT_EQ(device->backend(), "silent");
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("no sound device"));
}

}  // namespace
