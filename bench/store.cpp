// Store reads against a plain hash-map look-up of the same key, and a committed write.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/platform/memory_store.h"
#include "engine/sqlite/sqlite_store.h"

namespace {

// The is_transparent tag, together with std::equal_to<>, lets find() take a string_view directly.
// Without it each look-up would have to build a std::string first, and the baseline would be
// slower.
struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// About as many entries as a played-through game holds.
template <class Fn>
void ForEachGameKey(Fn fn) {
    // Makes 3 + 35 + 5 = 43 calls. Some pass a literal and others a std::string, so fn must accept
    // both.
    fn("ppf_Money", 12345);
    fn("ppf_First_Time", 1);
    fn("PPF_LastBike", 2);
    // Numbers below 10 get a leading zero: 9 gives ppf_Time_09 and 10 gives ppf_Time_10.
    for (int i = 1; i <= 35; ++i) fn((i < 10 ? "ppf_Time_0" : "ppf_Time_") + std::to_string(i), i);
    for (int i = 0; i < 5; ++i) fn("bike" + std::to_string(i) + "_config", 2310);
}

constexpr std::string_view kKey = "ppf_Money";

void BM_UnorderedMapLookup(benchmark::State& state) {
    std::unordered_map<std::string, int, Hash, std::equal_to<>> map;
    ForEachGameKey([&](const std::string& k, int v) { map[k] = v; });
    std::string_view key = kKey;
    for (auto _ : state) {
        // Makes the compiler treat the key as changed, so the hash is worked out in every
        // iteration.
        benchmark::DoNotOptimize(key);
        auto it = map.find(key);
        // The iterator is used unchecked, which holds because kKey is among the keys
        // ForEachGameKey has just written.
        benchmark::DoNotOptimize(it->second);
    }
}

void ReadLoop(benchmark::State& state, engine::KeyValueStore* store) {
    ForEachGameKey([&](const std::string& k, int v) { store->SetInt(k, v); });
    std::string_view key = kKey;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store);  // keep the call virtual, as game code sees it
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(store->GetInt(key));
    }
}

std::string TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "wheelie-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must be a writable string. An empty result
    // means that no folder was made.
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

void BM_MemoryStoreGetInt(benchmark::State& state) {
    engine::MemoryStore store;
    ReadLoop(state, &store);
}

void BM_SqliteStoreGetInt(benchmark::State& state) {
    std::string folder = TempFolder();
    {
        // The inner block destroys the store before remove_all deletes the folder that it was
        // opened on.
        auto store = engine::OpenSqliteStore(folder);
        ReadLoop(state, store.get());
    }
    std::filesystem::remove_all(folder);
}

void BM_SqliteStoreSetInt(benchmark::State& state) {
    std::string folder = TempFolder();
    {
        auto store = engine::OpenSqliteStore(folder);
        ForEachGameKey([&](const std::string& k, int v) { store->SetInt(k, v); });
        // Counting up means that no iteration writes the value already stored: the first puts 1
        // over 12345, the next 2 over 1.
        int32_t coins = 0;
        for (auto _ : state) store->SetInt(kKey, ++coins);
    }
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_UnorderedMapLookup);
BENCHMARK(BM_MemoryStoreGetInt);
BENCHMARK(BM_SqliteStoreGetInt);
// A commit can wait on the disk, and CPU time would leave that wait out.
BENCHMARK(BM_SqliteStoreSetInt)->UseRealTime();

// Prints each benchmark's time as a ratio to the map look-up measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so saved figures stay plain text.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregate rows such as means are skipped. Repetitions share a name, so the last one
        // measured is kept.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // The name must match the registered one exactly. Adding UseRealTime to the baseline would
        // append a suffix to its name, and this look-up would miss. A filter that leaves the
        // baseline out also ends here, without a table.
        auto base = times_.find("BM_UnorderedMapLookup");
        if (base == times_.end() || base->second <= 0)
            return;
        // With a baseline of 20 ns, a read of 100 ns prints as 5.0x. The ratio only holds while
        // all benchmarks report in the same time unit.
        std::printf("\nRatio to BM_UnorderedMapLookup (target for reads: at most 20x):\n");
        for (const auto& [name, time] : times_)
            std::printf("  %-32s %10.1fx\n", name.c_str(), time / base->second);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetQuiet(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
