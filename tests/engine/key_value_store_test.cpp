// The store's contract, run against the in-memory twin and the SQLite backend alike.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/platform/memory_store.h"
#include "engine/sqlite/sqlite_store.h"
#include "tests/engine/temp_folder.h"

namespace {

using engine::KeyValueStore;

struct Backend {
    const char* name;
    // Gets the test's own folder. The in-memory backend ignores it.
    std::function<std::unique_ptr<KeyValueStore>(const std::string& folder)> open;
};

class StoreContract : public testing::TestWithParam<Backend> {
protected:
    // Googletest builds a new fixture for each test, so a store starts empty and tests can't see
    // each other's entries.
    void SetUp() override { store_ = GetParam().open(folder_.str()); }
    // Declared before store_ and so destroyed after it: the store closes while its folder still
    // exists.
    test::TempFolder folder_;
    std::unique_ptr<KeyValueStore> store_;
};

// Reading an absent name is not an error, so a caller can't tell it from a stored 0 or empty
// string.
TEST_P(StoreContract, AbsentEntriesReadAsZeroValues) {
    EXPECT_EQ(store_->GetInt("ppf_Money"), 0);
    EXPECT_EQ(store_->GetFloat("ppf_Time_01"), 0.0f);
    EXPECT_EQ(store_->GetString("ppf_Bikes_Unlocked"), "");
}

TEST_P(StoreContract, NamesAreExactAndCaseSensitive) {
    store_->SetInt("PPF_LastBike", 3);
    EXPECT_EQ(store_->GetInt("PPF_LastBike"), 3);
    EXPECT_EQ(store_->GetInt("ppf_LastBike"), 0);
    // A trailing space makes another name, and so does a missing last letter: names are neither
    // trimmed nor matched by prefix.
    EXPECT_EQ(store_->GetInt("PPF_LastBike "), 0);
    EXPECT_EQ(store_->GetInt("PPF_LastBik"), 0);
}

// Values are not converted between types: the text "7" reads as 0 through GetInt, not 7.
TEST_P(StoreContract, ReadingAnotherTypeGivesZeroAndWritingReplacesType) {
    store_->SetInt("n", 42);
    store_->SetFloat("f", 1.5f);
    store_->SetString("s", "7");
    EXPECT_EQ(store_->GetFloat("n"), 0.0f);
    EXPECT_EQ(store_->GetString("n"), "");
    EXPECT_EQ(store_->GetInt("f"), 0);
    EXPECT_EQ(store_->GetString("f"), "");
    EXPECT_EQ(store_->GetInt("s"), 0);
    EXPECT_EQ(store_->GetFloat("s"), 0.0f);

    // A name holds one entry whatever its type, so writing text removes the number 42 instead of
    // standing beside it.
    store_->SetString("n", "now text");
    EXPECT_EQ(store_->GetInt("n"), 0);
    EXPECT_EQ(store_->GetString("n"), "now text");
}

TEST_P(StoreContract, ValuesKeepTheirFullRange) {
    // The extremes of int32_t would show a backend that narrows the value or passes it through a
    // float.
    store_->SetInt("max", std::numeric_limits<int32_t>::max());
    store_->SetInt("min", std::numeric_limits<int32_t>::min());
    store_->SetString("utf8", "Zürich – 東京 🏍");
    store_->SetString("empty", "");
    EXPECT_EQ(store_->GetInt("max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store_->GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store_->GetString("utf8"), "Zürich – 東京 🏍");
    EXPECT_EQ(store_->GetString("empty"), "");

    // Values that are easily lost in storage: a negative zero, the smallest denormal, an infinity
    // and a NaN whose payload bits must survive.
    const float floats[] = {0.1f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -INFINITY,
                            std::bit_cast<float>(0x7fc12345u)};  // NaN with a payload
    for (float f : floats) {
        store_->SetFloat("f", f);
        // Compares bits, since == would call -0.0 and 0.0 equal and a NaN different from itself.
        EXPECT_EQ(std::bit_cast<uint32_t>(store_->GetFloat("f")), std::bit_cast<uint32_t>(f));
    }
}

// Has to stay above the instantiation, which reads this array during static initialization. A
// further backend added here runs through all the tests of the contract.
const Backend kBackends[] = {
    {"Memory", [](const std::string&) { return std::make_unique<engine::MemoryStore>(); }},
    {"Sqlite", [](const std::string& folder) { return engine::OpenSqliteStore(folder); }},
};

// The name becomes part of the test's name, so it has to be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, StoreContract, testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
