/*
 * Checks the sound bank by measuring the samples of its clips: level, brightness, loop seams and
 * length. It then covers the command that writes or plays a single clip, and banks that load in
 * the background through a cache folder. One shared bank serves as the reference, and clips from a
 * fresh bank, a WAV file, a worker thread or the cache must match its samples exactly. The loading
 * tests each use their own temporary folder, and they read samples only after Deliver has returned
 * true or GenerateAll has run.
 */
#include "content/sounds/sound_bank.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "content/sounds/clip_cache.h"
#include "content/sounds/play_clip_command.h"
#include "engine/core/log.h"
#include "engine/core/wav_file.h"
#include "engine/headless/silent_audio.h"
#include "tests/engine/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using content::SoundBank;

// Generation is the slow part: each clip is made once for the whole file, when first asked for.
SoundBank& Bank() {
    static SoundBank bank;
    return bank;
}

// Root mean square over all channels together, scaled so that full level is 1: a steady 3277 gives
// about 0.1. The vector must not be empty, since the sum is divided by its size.
float Rms(const std::vector<std::int16_t>& s) {
    double sum = 0;
    // The sum is a double because one squared 16-bit sample can reach 2^30, and a few of those
    // would overflow a 32-bit integer.
    for (auto v : s) sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())) / 32768.0);
}

/// Zero crossings per second of the first channel: a rough brightness measure.
float CrossingRate(const engine::AudioClip& c) {
    const auto& s = c.samples();
    int crossings = 0;
    // Starts at the second frame so there is always an earlier one to compare with. Zero counts as
    // positive, so a run of silence adds no crossings. A 100 Hz sine crosses twice a cycle and
    // scores about 200.
    for (size_t i = static_cast<size_t>(c.channels()); i < s.size();
         i += static_cast<size_t>(c.channels()))
        if ((s[i] >= 0) != (s[i - static_cast<size_t>(c.channels())] >= 0))
            ++crossings;
    return static_cast<float>(crossings) / c.length();
}

TEST(SoundBank, EveryClipIsMadeAudibleAndUnclipped) {
    for (const std::string& name : SoundBank::Names()) {
        auto clip = Bank().Get(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->name(), name);
        EXPECT_EQ(clip->sample_rate(), 44100) << name;
        const auto& s = clip->samples();
        // Finds the sample furthest from zero on either side. The comparison works on int, where
        // the absolute value of -32768 still fits.
        const int peak = std::abs(static_cast<int>(*std::max_element(
            s.begin(), s.end(), [](auto a, auto b) { return std::abs(a) < std::abs(b); })));
        EXPECT_LT(peak, 32000) << name << " clips";
        // The floor is one hundredth of full level.
        EXPECT_GT(Rms(s), 0.01f) << name << " is nearly silent";
    }
    EXPECT_FALSE(Bank().Get("no_such_clip"));
    // This compares pointers, so the second call must return the very same clip.
    EXPECT_EQ(Bank().Get("crash"), Bank().Get("crash")) << "made once and kept";
}

// The seam is the jump from a channel's last sample back to its first. It is measured against the
// clip's own steps, so a noisy clip may have a larger seam than a smooth one.
TEST(SoundBank, LoopsJoinWithoutAClick) {
    for (const std::string& name : SoundBank::Names()) {
        if (!SoundBank::IsLoop(name))
            continue;
        auto clip = Bank().Get(name);
        const auto& s = clip->samples();
        const size_t ch = static_cast<size_t>(clip->channels());
        for (size_t c = 0; c < ch; ++c) {
            // 99.9th percentile of the sample-to-sample steps, from a histogram.
            std::vector<int> histogram(65536, 0);
            size_t count = 0;
            // Two 16-bit samples differ by at most 65535, so each step has a bin in the histogram.
            for (size_t i = ch + c; i < s.size(); i += ch, ++count)
                ++histogram[static_cast<size_t>(std::abs(s[i] - s[i - ch]))];
            int p999 = 0;
            // Counts upwards until 99.9% of the steps are seen and stops one past the bin that
            // reached it. With 1000 steps, 999 of them no larger than 3, the result is 4.
            for (size_t seen = 0; seen < count * 999 / 1000; ++p999)
                seen += static_cast<size_t>(histogram[static_cast<size_t>(p999)]);
            const int seam = std::abs(s[c] - s[s.size() - ch + c]);
            EXPECT_LE(seam, p999) << name << " channel " << c
                                  << ": the seam jumps more than the clip";
        }
    }
}

// Two separate banks must agree sample for sample, so generation may not depend on anything that
// differs between runs, such as an unseeded random source.
TEST(SoundBank, SameClipsOnEveryRun) {
    SoundBank other;
    for (const char* name : {"engine_low", "roll_dirt", "star", "skid"})
        EXPECT_EQ(other.Get(name)->samples(), Bank().Get(name)->samples()) << name;
}

TEST(SoundBank, EngineLayersAreHarmonicStacksThatBrightenWithRevs) {
    const float idle = CrossingRate(*Bank().Get("engine_idle"));
    const float low = CrossingRate(*Bank().Get("engine_low"));
    const float high = CrossingRate(*Bank().Get("engine_high"));
    EXPECT_LT(idle, low);
    EXPECT_LT(low, high);
    // A bare sine at the firing rate of the idle (about 18 Hz) would cross 37 times a second.
    EXPECT_GT(idle, 100.0f);
    for (const char* name : {"engine_idle", "engine_low", "engine_high"}) {
        EXPECT_EQ(Bank().Get(name)->channels(), 1) << "positional layers are mono";
        EXPECT_NEAR(Bank().Get(name)->length(), 1.0f, 0.05f);
    }
}

TEST(SoundBank, MusicLoopsAreLongStereoAndNeverDropOut) {
    for (const char* name : {"music_garage", "music_race"}) {
        auto clip = Bank().Get(name);
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_GE(clip->length(), 30.0f) << name;
        EXPECT_LE(clip->length(), 60.0f) << name;
        // No stretch of a quarter second is silent.
        const auto& s = clip->samples();
        // The window counts samples, not frames: 11025 frames of two channels, a quarter second at
        // 44100 Hz. A remainder shorter than a window at the end is not checked.
        const size_t window = 2 * 11025;
        for (size_t at = 0; at + window <= s.size(); at += window) {
            std::vector<std::int16_t> part(s.begin() + static_cast<long>(at),
                                           s.begin() + static_cast<long>(at + window));
            // Halving `at` turns samples into stereo frames, so sample 88200 is reported as 1 s.
            ASSERT_GT(Rms(part), 0.01f) << name << " drops out at " << at / 2 / 44100.0 << " s";
        }
    }
}

TEST(PlayClipCommand, WritesTheClipListsNamesAndRefusesUnknownOnes) {
    // The process id keeps test runs at the same time from writing to the same file.
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("wheelie_clip_" + std::to_string(getpid()) + ".wav"))
                                .string();
    // Writing to a file needs no audio device, so this succeeds although none is given.
    EXPECT_EQ(content::PlayClipCommand("coin", out), 0);
    engine::WavLoad back = engine::LoadWav(out);
    ASSERT_TRUE(back.clip) << back.error;
    EXPECT_EQ(back.clip->samples(), Bank().Get("coin")->samples());
    std::filesystem::remove(out);
    EXPECT_EQ(content::PlayClipCommand("list"), 0);
    // An unknown name has its own exit code, apart from the 1 for a missing device.
    EXPECT_EQ(content::PlayClipCommand("no_such_clip"), 2);
}

// Playing takes the device from the caller: none means exit code 1, a device plays the clip out.
TEST(PlayClipCommand, PlaysOnTheDeviceItIsGivenAndFailsWithoutOne) {
    EXPECT_EQ(content::PlayClipCommand("coin"), 1);
    // An opener that returns null counts the same as no opener.
    EXPECT_EQ(content::PlayClipCommand("coin", "", [](engine::World&) { return nullptr; }), 1);
    bool opened = false;
    // The flag shows that the command really asked for the device, which a result of 0 alone would
    // not prove.
    const auto silent = [&opened](engine::World& world) {
        opened = true;
        return engine::CreateSilentAudio(world);
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(content::PlayClipCommand("coin", "", silent), 0);
    EXPECT_TRUE(opened);
    // It returns once the clip has played, not before.
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              Bank().Get("coin")->length() - 0.05);
}

// A loading bank makes every clip on worker threads; the main thread's Deliver fills them.

bool Cached(const fs::path& folder, const std::string& name) {
    // Loading with the current generator version shows that the file is usable, not merely that it
    // exists.
    return content::LoadCachedClip((folder / (name + ".clip")).string(), name,
                                   SoundBank::kGeneratorVersion) != nullptr;
}

TEST(LoadingSoundBank, HandsOutPendingClipsThatDeliveryFillsInPlace) {
    test::TempFolder dir;
    // The capture is opened before loading starts so that it holds the bank's report.
    engine::LogCapture log;
    SoundBank bank;
    bank.StartLoading(dir.str());
    auto crash = bank.Get("crash");
    ASSERT_TRUE(crash);
    EXPECT_FALSE(crash->ready()) << "only a delivery fills a clip";
    EXPECT_EQ(crash->frames(), 0);
    // An unknown name is refused at once, even while the known clips are still pending.
    EXPECT_FALSE(bank.Get("no_such_clip"));
    // As the frame loop does: once a frame until everything is in.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Deliver returns true only when nothing is left to wait for. The deadline turns a stuck
    // worker into a failure instead of an endless loop.
    while (!bank.Deliver()) {
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the clips never came";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(crash->ready());
    EXPECT_EQ(bank.Get("crash"), crash) << "the clip handed out is the one filled";
    for (const char* name : {"crash", "music_race"})
        EXPECT_EQ(bank.Get(name)->samples(), Bank().Get(name)->samples()) << name;
    // Deliver runs many times above, yet the report must appear only once.
    EXPECT_EQ(log.CountContaining("Sounds ready"), 1);
    EXPECT_TRUE(log.Contains("0 from the cache, 16 made"));
    for (const std::string& name : SoundBank::Names())
        EXPECT_TRUE(Cached(dir.path(), name)) << name;
}

TEST(LoadingSoundBank, ReadsItsCacheAndMakesAgainWhatIsDamagedOrOfAnotherVersion) {
    test::TempFolder dir;
    {
        SoundBank first;
        first.StartLoading(dir.str());
        // Fills the folder completely before the files are altered below.
        first.GenerateAll();
    }
    const fs::path coin = dir / "coin.clip";
    // Cutting off the tail leaves a file that exists but is incomplete.
    fs::resize_file(coin, fs::file_size(coin) - 100);
    // This file is whole and its samples are right, so the version number is the only reason to
    // turn it down.
    ASSERT_TRUE(content::SaveCachedClip((dir / "star.clip").string(), *Bank().Get("star"),
                                        SoundBank::kGeneratorVersion + 1));
    engine::LogCapture log;
    SoundBank second;
    second.StartLoading(dir.str());
    second.GenerateAll();
    // Of 16 clips, the cut coin and the star of another version are made again, which leaves 14 to
    // read.
    EXPECT_TRUE(log.Contains("14 from the cache, 2 made"));
    for (const char* name : {"coin", "star", "music_garage"}) {
        EXPECT_EQ(second.Get(name)->samples(), Bank().Get(name)->samples()) << name;
        EXPECT_TRUE(Cached(dir.path(), name)) << name << " is saved again";
    }
}

TEST(LoadingSoundBank, WhenNothingIsHeardTheMusicIsLeftPendingAndTheRestIsReady) {
    test::TempFolder dir;
    engine::LogCapture log;
    SoundBank bank;
    // Passing false leaves out the two music clips, so 14 of the 16 are made.
    bank.StartLoading(dir.str(), false);
    auto music = bank.Get("music_race");
    bank.GenerateAll();
    // Deliver must return true although the music is still pending, or a loop waiting for it would
    // never end.
    EXPECT_TRUE(bank.Deliver()) << "done without the music";
    EXPECT_FALSE(music->ready());
    EXPECT_EQ(bank.Get("coin")->samples(), Bank().Get("coin")->samples());
    EXPECT_TRUE(log.Contains("0 from the cache, 14 made"));
    EXPECT_FALSE(fs::exists(dir / "music_race.clip"));
    EXPECT_FALSE(fs::exists(dir / "music_garage.clip"));
}

TEST(LoadingSoundBank, AnUnwritableCacheFolderOnlyMeansNothingIsSaved) {
    test::TempFolder dir;
    // An ordinary file stands where a parent folder is needed, so the cache folder cannot be
    // created, whatever rights the user has.
    std::ofstream(dir / "file") << "x";
    engine::LogCapture log;
    SoundBank bank;
    bank.StartLoading((dir / "file" / "sounds").string());
    bank.GenerateAll();
    EXPECT_EQ(bank.Get("coin")->samples(), Bank().Get("coin")->samples());
    EXPECT_TRUE(log.Contains("16 made; 16 could not be saved"));
    // Failing to save is reported but does not count as an error, since the clips themselves are
    // complete.
    EXPECT_EQ(log.errors(), 0);
}

}  // namespace
