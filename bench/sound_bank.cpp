// Start-up cost of making every clip, against writing the same number of samples of a bare sine;
// and what the game's loading bank takes instead, on its workers (wall time), with a cold and
// with a warm cache.
#include "content/sounds/sound_bank.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/synth.h"
#include "engine/core/log.h"

namespace {

// The static runs its lambda on the first call only, so the cost of making every clip falls there
// and later calls just return the saved count.
size_t TotalSamples() {
    static const size_t total = [] {
        content::SoundBank bank;
        size_t n = 0;
        for (const auto& name : content::SoundBank::Names()) n += bank.Get(name)->samples().size();
        return n;
    }();
    return total;
}

void BM_BaselineSineSameLength(benchmark::State& state) {
    const size_t n = TotalSamples();
    for (auto _ : state) {
        // The buffer is made inside the timed loop, so each iteration also pays for allocating and
        // zeroing n samples.
        std::vector<std::int16_t> out(n);
        for (size_t i = 0; i < n; ++i)
            out[i] =
                static_cast<std::int16_t>(20000.0f * std::sin(engine::synth::kTwoPi * 440.0f *
                                                              static_cast<float>(i) / 44100.0f));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["samples"] = static_cast<double>(n);
}
BENCHMARK(BM_BaselineSineSameLength)->Unit(benchmark::kMillisecond);

void BM_GenerateAllClips(benchmark::State& state) {
    for (auto _ : state) {
        content::SoundBank bank;
        bank.GenerateAll();
        benchmark::DoNotOptimize(bank.Get("music_race").get());
    }
}
BENCHMARK(BM_GenerateAllClips)->Unit(benchmark::kMillisecond);

// Every clip through a loading bank on `folder`, as the game's start-up gets them.
void LoadAll(const std::string& folder) {
    content::SoundBank bank;
    bank.StartLoading(folder);
    bank.GenerateAll();
    benchmark::DoNotOptimize(bank.Get("music_race").get());
}

// The process id keeps two runs at once from emptying each other's cache. Both cache benchmarks
// get the same path within a run, which is why each removes the folder when done.
std::string CacheFolder() {
    return (std::filesystem::temp_directory_path() /
            ("wheelie_bench_sounds_" + std::to_string(getpid())))
        .string();
}

void BM_LoadAllClipsColdCache(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    const std::string folder = CacheFolder();
    for (auto _ : state) {
        state.PauseTiming();
        // Runs with the clock stopped, so deleting the last iteration's files is not counted. A
        // folder that does not exist yet is no error for remove_all.
        std::filesystem::remove_all(folder);
        state.ResumeTiming();
        LoadAll(folder);
    }
    std::filesystem::remove_all(folder);
}
// Wall time is used because work done on other threads does not show in this thread's CPU time.
BENCHMARK(BM_LoadAllClipsColdCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadAllClipsWarmCache(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    const std::string folder = CacheFolder();
    // Untimed: it fills the folder, so the first timed load already finds what an earlier one
    // left.
    LoadAll(folder);
    for (auto _ : state) LoadAll(folder);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadAllClipsWarmCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenerateOne(benchmark::State& state) {
    const std::string& name = content::SoundBank::Names()[static_cast<size_t>(state.range(0))];
    state.SetLabel(name);
    for (auto _ : state) {
        content::SoundBank bank;
        benchmark::DoNotOptimize(bank.Get(name).get());
    }
}
// DenseRange includes both ends, giving indices 0 to 15. BM_GenerateOne indexes Names() without a
// check, so the list needs at least 16 entries, and a seventeenth is measured only if the 15 is
// raised.
BENCHMARK(BM_GenerateOne)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
