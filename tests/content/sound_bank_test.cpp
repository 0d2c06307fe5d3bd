#include "content/sounds/sound_bank.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "content/sounds/play_clip_command.h"
#include "engine/wav_file.h"

namespace {

using content::SoundBank;

// Generation is the slow part; make the clips once for the whole file.
SoundBank& Bank() {
    static SoundBank bank = [] {
        SoundBank b;
        b.GenerateAll();
        return b;
    }();
    return bank;
}

float Rms(const std::vector<std::int16_t>& s) {
    double sum = 0;
    for (auto v : s) sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())) / 32768.0);
}

/// Zero crossings per second of the first channel: a rough brightness measure.
float CrossingRate(const engine::AudioClip& c) {
    const auto& s = c.samples();
    int crossings = 0;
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
        const int peak = std::abs(static_cast<int>(*std::max_element(
            s.begin(), s.end(), [](auto a, auto b) { return std::abs(a) < std::abs(b); })));
        EXPECT_LT(peak, 32000) << name << " clips";
        EXPECT_GT(Rms(s), 0.01f) << name << " is nearly silent";
    }
    EXPECT_FALSE(Bank().Get("no_such_clip"));
    EXPECT_EQ(Bank().Get("crash"), Bank().Get("crash")) << "made once and kept";
}

TEST(SoundBank, LoopsJoinWithoutAClick) {
    for (const std::string& name : SoundBank::Names()) {
        if (!SoundBank::IsLoop(name))
            continue;
        auto clip = Bank().Get(name);
        const auto& s = clip->samples();
        const size_t ch = static_cast<size_t>(clip->channels());
        for (size_t c = 0; c < ch; ++c) {
            std::vector<int> steps;
            for (size_t i = ch + c; i < s.size(); i += ch)
                steps.push_back(std::abs(s[i] - s[i - ch]));
            std::sort(steps.begin(), steps.end());
            const int p999 = steps[steps.size() * 999 / 1000];
            const int seam = std::abs(s[c] - s[s.size() - ch + c]);
            EXPECT_LE(seam, p999) << name << " channel " << c
                                  << ": the seam jumps more than the clip";
        }
    }
}

TEST(SoundBank, SameClipsOnEveryRun) {
    SoundBank other;
    for (const char* name : {"engine_low", "roll_dirt", "star", "music_garage"})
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
        const size_t window = 2 * 11025;
        for (size_t at = 0; at + window <= s.size(); at += window) {
            std::vector<std::int16_t> part(s.begin() + static_cast<long>(at),
                                           s.begin() + static_cast<long>(at + window));
            ASSERT_GT(Rms(part), 0.01f) << name << " drops out at " << at / 2 / 44100.0 << " s";
        }
    }
}

TEST(PlayClipCommand, WritesTheClipListsNamesAndRefusesUnknownOnes) {
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("wheelie_clip_" + std::to_string(getpid()) + ".wav"))
                                .string();
    EXPECT_EQ(content::PlayClipCommand("coin", out), 0);
    engine::WavLoad back = engine::LoadWav(out);
    ASSERT_TRUE(back.clip) << back.error;
    EXPECT_EQ(back.clip->samples(), Bank().Get("coin")->samples());
    std::filesystem::remove(out);
    EXPECT_EQ(content::PlayClipCommand("list"), 0);
    EXPECT_EQ(content::PlayClipCommand("no_such_clip"), 2);
}

}  // namespace
