// The game's stored keys on the real SQLite store, through runs of the real binary: what a fresh
// install holds after its first run, and that what one run finds stored it reads and keeps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>

#include "economy/stored_keys.h"
#include "engine/json.h"
#include "engine/sqlite/sqlite_store.h"
#include "tests/engine/temp_folder.h"

namespace {

using economy::StoredKey;
using economy::StoredType;
using Value = std::variant<int32_t, float, std::string>;

// Checks the game's persistence from outside: a test opens the store directly, closes it, lets the
// real binary ride 30 frames on the same folder, then opens the store again and compares.
// AllStoredKeys supplies the list of names and types, and Read turns a stored value into a variant
// that can be compared with Zero or with what was written. The store is closed before RunGame in
// both tests, so the game does not meet the test's own handle. The constant is the speed trap
// count passed to AllStoredKeys, and both tests must use the same list throughout.
constexpr int kSpeedTraps = 4;

// A short headless ride on `run`'s data folder; the report as JSON.
engine::Json RunGame(const test::TempFolder& run) {
    const std::string report = (run / "report.json").string();
    // The assignment in front of the command sets XDG_STATE_HOME for this run alone, leaving the
    // test's environment unchanged.
    const std::string cmd = "XDG_STATE_HOME=" + (run / "state").string() + " " + WHEELIE_BINARY +
                            " --headless --scene 2 --bike 0 --frames 30 --data-dir " +
                            (run / "data").string() + " --report " + report + " >/dev/null 2>&1";
    // The result is a wait status, not an exit code, hence the WIFEXITED and WEXITSTATUS pair.
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a missing or malformed report gives a value that is not an
    // object, which the callers assert on.
    return engine::Json::parse(text.str(), nullptr, false);
}

// Reads by the key's declared type, so the variant holds the same alternative as Zero does for
// that type. Variants with different alternatives never compare equal, even for 0 and 0.0.
Value Read(const engine::KeyValueStore& store, const StoredKey& k) {
    switch (k.type) {
        case StoredType::kInt:
            return store.GetInt(k.name);
        case StoredType::kFloat:
            return store.GetFloat(k.name);
        case StoredType::kString:
            return store.GetString(k.name);
    }
    return {};
}

// The value expected from the store for a key that was never written.
Value Zero(StoredType type) {
    switch (type) {
        case StoredType::kInt:
            return int32_t{0};
        case StoredType::kFloat:
            return 0.0f;
        case StoredType::kString:
            return std::string();
    }
    return {};
}

std::string Text(const Value& v) {
    return std::visit(
        [](const auto& x) {
            std::ostringstream out;
            out << x;
            return out.str();
        },
        v);
}

TEST(StoredProgress, AFreshInstallHoldsTheFirstRunValuesAndNothingElse) {
    test::TempFolder run;
    {
        auto store = engine::OpenSqliteStore((run / "data").string());
        // Shows that the store adds no values by itself, so whatever is found after the run came
        // from the game.
        for (const StoredKey& k : economy::AllStoredKeys(kSpeedTraps))
            EXPECT_EQ(Read(*store, k), Zero(k.type)) << k.name;
    }
    engine::Json report = RunGame(run);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["wallet"], 500);

    // What the wallet, the shop and the settings write when they first start.
    const std::map<std::string, Value> first_run = {{"ppf_Money", int32_t{500}},
                                                    {"ppf_First_Time", int32_t{1}},
                                                    {"ppf_Bikes_Unlocked", std::string("LLLL")},
                                                    {"ppf_SoundVolume", 2.0f},
                                                    {"ppf_MusicVolume", 2.0f}};
    auto store = engine::OpenSqliteStore((run / "data").string());
    // Keys missing from `first_run` must still read as zero, so a newly stored first-run value has
    // to be added to that map.
    for (const StoredKey& k : economy::AllStoredKeys(kSpeedTraps)) {
        auto it = first_run.find(k.name);
        EXPECT_EQ(Read(*store, k), it != first_run.end() ? it->second : Zero(k.type)) << k.name;
    }
}

TEST(StoredProgress, WhatOneRunStoresTheNextReadsAndKeeps) {
    test::TempFolder run;
    std::map<std::string, Value> written;
    {
        auto store = engine::OpenSqliteStore((run / "data").string());
        // The counter gives the numeric keys distinct values by position: the first is 1 or 61.25,
        // the second 2 or 62.25. Two numeric keys of one type that got mixed up would therefore
        // show. String keys share one value.
        int n = 1;
        for (const StoredKey& k : economy::AllStoredKeys(kSpeedTraps)) {
            Value v;
            if (k.type == StoredType::kInt)
                v = int32_t{n};
            else if (k.type == StoredType::kFloat)
                v = 60.25f + n;
            else
                v = std::string("#1A2B3C");
            written[k.name] = v;
            ++n;
        }
        // Values the game reads back as they are: a wallet past its first start, two bikes
        // owned, settings in their ranges.
        written["ppf_Money"] = int32_t{4321};
        // These assignments must follow the loop, which would otherwise overwrite them with its
        // counter values.
        written["ppf_allBikes"] = int32_t{0};
        written["ppf_Bikes_Unlocked"] = std::string("ULUL");
        written["ppf_SoundVolume"] = 1.5f;
        written["ppf_MusicVolume"] = 1.25f;
        written["ppf_SpeedUnit"] = int32_t{1};
        written["ppf_Graphics"] = int32_t{2};
        // The held alternative picks the setter, so the type in `written` decides how the value is
        // stored.
        for (const auto& [name, v] : written) {
            if (auto* i = std::get_if<int32_t>(&v))
                store->SetInt(name, *i);
            else if (auto* f = std::get_if<float>(&v))
                store->SetFloat(name, *f);
            else
                store->SetString(name, std::get<std::string>(v));
        }
    }
    engine::Json report = RunGame(run);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["wallet"], 4321);
    auto store = engine::OpenSqliteStore((run / "data").string());
    // Compares the printed forms, so a failure shows readable values.
    for (const StoredKey& k : economy::AllStoredKeys(kSpeedTraps))
        EXPECT_EQ(Text(Read(*store, k)), Text(written[k.name])) << k.name;
}

}  // namespace
