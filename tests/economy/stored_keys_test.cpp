// The table of stored keys and the encodings of their values.
#include "economy/stored_keys.h"

#include <gtest/gtest.h>

#include <set>

#include "races/game_modes.h"

namespace {

using namespace economy;

TEST(StoredKeys, EveryNameIsUniqueAndTheFixedOnesAreExact) {
    const std::vector<StoredKey> all = AllStoredKeys(12);
    std::set<std::string> names;
    // insert reports false for a name already in the set, so a repeated key is named in the
    // failure.
    for (const StoredKey& k : all) EXPECT_TRUE(names.insert(k.name).second) << k.name;
    // The sum is 108. Adding or dropping a stored key changes it, so this line has to change along
    // with the table.
    EXPECT_EQ(all.size(), 13u + 35u + 3u + 5u * 9u + 12u);
    for (const char* fixed :
         {"ppf_Money", "ppf_First_Time", "PPF_LastBike", "ppf_allBikes", "ModeComplete",
          "ShowRateusOnGarage", "PauseRateUs", "ratingdone", "ratestar", "ppf_Tut", "Splashads"})
        EXPECT_EQ(names.count(fixed), 1u) << fixed;
    // Level 0 under 01, level 34 under 35; the race code names the same keys.
    EXPECT_EQ(keys::BestTime(0), "ppf_Time_01");
    // The number in the key is the level plus one, padded to two digits, so level 9 gives 10 with
    // no zero in front.
    EXPECT_EQ(keys::BestTime(9), "ppf_Time_10");
    EXPECT_EQ(keys::BestTime(34), "ppf_Time_35");
    // Both functions must build the same name, or a time saved through one would not be found
    // through the other.
    EXPECT_EQ(races::BestTimeKey(12), keys::BestTime(12));
}

// Each level is one decimal digit, the first in the thousands: 2, 3, 1, 0 packs to 2000 + 300 + 10
// + 0 = 2310. Leading zeros vanish in the number, so a stored 4 means 0, 0, 0, 4.
TEST(StoredKeys, UpgradeLevelsArePackedAsDigits) {
    struct Case {
        int32_t stored;
        Upgrades levels;
    } cases[] = {{2310, {2, 3, 1, 0}}, {0, {}}, {4444, {4, 4, 4, 4}}, {4, {0, 0, 0, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Upgrades::Unpack(c.stored), c.levels);
        EXPECT_EQ(c.levels.Pack(), c.stored);
    }
}

TEST(StoredKeys, RimColoursAreSixUpperCaseHexDigits) {
    EXPECT_EQ(RimColorText({1, 0, 0, 1}), "#FF0000");
    // Channels are scaled by 255 and rounded: 0.2 gives 51, which is 33 in hex, and 0.5 gives
    // 127.5, which becomes 128 or 80.
    EXPECT_EQ(RimColorText({0.2f, 0.5f, 1, 0.3f}), "#3380FF");  // no alpha
    EXPECT_EQ(RimColorText({2, -1, 0.999f, 1}), "#FF00FF");     // out of range is clamped
    auto red = ParseRimColor("#FF0000");
    ASSERT_TRUE(red);
    EXPECT_EQ(*red, (engine::Color{1, 0, 0, 1}));
    // Lower-case digits are accepted when reading, but writing gives upper case.
    EXPECT_EQ(RimColorText(*ParseRimColor("#12ab9C")), "#12AB9C");
    // "#-F0000" has the right length, but a number parser that takes a sign could let it through.
    for (const char* bad : {"", "FF0000", "#FF000", "#FF00000", "#GG0000", "#-F0000"})
        EXPECT_FALSE(ParseRimColor(bad)) << bad;
}

// Values up to 100 are still decals under their own number. From 101 on they are animated and
// count from 0 again, so 105 is animated decal 105 - 101 = 4.
TEST(StoredKeys, DecalValuesPickStillOrAnimatedDecals) {
    struct Case {
        int32_t value;
        bool animated;
        int number;
    } cases[] = {{0, false, 0}, {1, false, 1}, {100, false, 100}, {101, true, 0}, {105, true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DecalKind::Of(c.value).animated, c.animated);
        EXPECT_EQ(DecalKind::Of(c.value).number, c.number);
    }
}

}  // namespace
