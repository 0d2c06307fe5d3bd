/*
 * Checks how records become JSON text and come back, one at a time or as a file with one record
 * per line. Two small structs, one nested in the other, get their conversions from
 * WHEELIE_JSON_FIELDS, and Sample() supplies a filled record to compare against. Reading is
 * lenient about missing and unknown fields but strict about types. The failure tests capture the
 * log, because a refused text has to be reported there as well as in the return value.
 */
#include "engine/core/json.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/temp_folder.h"

namespace game {

struct Wheel {
    float radius = 0.3f;
    std::string rim = "#FFFFFF";
    // The tests compare whole records with this, and floats exactly, so a value has to survive the
    // trip through text without rounding.
    bool operator==(const Wheel&) const = default;
};
WHEELIE_JSON_FIELDS(Wheel, radius, rim)

// Fields deliberately out of alphabetical order: the text must follow the declaration.
struct Level {
    int secondaryReward = 0;
    int completionReward = 0;
    float time = 0;
    bool unlocked = false;
    std::vector<int> stars;
    Wheel wheel;
    std::vector<Wheel> spares;
    bool operator==(const Level&) const = default;
};
// The order of this list is the order of the keys in the text, so it has to repeat the declaration
// order above.
WHEELIE_JSON_FIELDS(Level, secondaryReward, completionReward, time, unlocked, stars, wheel, spares)

}  // namespace game

namespace {

using game::Level;

Level Sample() {
    Level l;
    // All fields get values other than their defaults, so one lost on the way shows up in the
    // comparison.
    l.secondaryReward = 250;
    l.completionReward = 1000;
    l.time = 75.3f;
    l.unlocked = true;
    l.stars = {40, 55};
    l.wheel = {0.1f, "#FF0000"};
    l.spares = {{0.25f, "é"}};
    return l;
}

TEST(Json, RecordRoundTripsInFieldOrder) {
    const std::string text = engine::ToJsonText(Sample());
    // The floats are expected in their short form: 75.3f widened to double would print as
    // 75.30000305175781.
    EXPECT_EQ(text, R"({"secondaryReward":250,"completionReward":1000,"time":75.3,"unlocked":true,)"
                    R"("stars":[40,55],"wheel":{"radius":0.1,"rim":"#FF0000"},)"
                    R"("spares":[{"radius":0.25,"rim":"é"}]})");
    EXPECT_EQ(engine::ParseRecord<Level>(text), Sample());
    // The same record works with the unordered flavour too.
    nlohmann::json plain = Sample();
    EXPECT_EQ(plain.get<Level>(), Sample());
}

TEST(Json, MissingFieldsKeepDefaultsAndUnknownOnesAreIgnored) {
    auto level = engine::ParseRecord<Level>(R"({"completionReward": 5, "future": [1, 2]})");
    ASSERT_TRUE(level);
    // Starts from the defaults and changes only the field given in the text, so this also shows
    // that "future" left no trace.
    Level expected;
    expected.completionReward = 5;
    EXPECT_EQ(*level, expected);
}

TEST(Json, BadInputIsLoggedAndLeavesTheRecordAlone) {
    const char* cases[] = {
        "",
        "{\"completionReward\": 5",
        "not json",
        "[1, 2, 3]",
        R"({"completionReward": "lots"})",
        R"({"wheel": 7})",
        R"({"stars": [1, "two"]})",
    };
    for (const char* text : cases) {
        // A fresh capture for each text, so the count of exactly one error below is for that text
        // alone.
        engine::LogCapture log;
        Level level = Sample();
        EXPECT_FALSE(engine::FromJsonText(text, level, "reward record")) << text;
        // The record is filled beforehand, so a partial write would show: in the last text the
        // first star is valid and only the second has the wrong type.
        EXPECT_EQ(level, Sample()) << text;
        EXPECT_EQ(log.errors(), 1) << text;
        EXPECT_TRUE(log.Contains("reward record")) << text;
    }
}

TEST(JsonLines, RoundTripThroughAFile) {
    test::TempFolder folder;
    const std::string path = (folder / "data.json").string();
    std::vector<Level> levels(3, Sample());
    levels[1].completionReward = 2000;
    // An empty list has to come back empty too.
    levels[2].stars.clear();
    ASSERT_TRUE(engine::WriteJsonLinesFile(path, levels));
    auto text = engine::files::Read(path);
    ASSERT_TRUE(text);
    // Three records give three line ends, so the last record is ended by one as well.
    EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 3);
    EXPECT_EQ(engine::ReadJsonLinesFile<Level>(path), levels);
}

TEST(JsonLines, BlankLinesAndCrlfAreFineAndErrorsNameTheLine) {
    // Four lines, of which the empty one and the one with only spaces are skipped. The last record
    // needs no line end.
    auto ok = engine::FromJsonLines<game::Wheel>("{\"radius\":1}\r\n\r\n  \n{\"rim\":\"#000000\"}");
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->size(), 2u);
    EXPECT_EQ((*ok)[0].radius, 1.0f);
    EXPECT_EQ((*ok)[1].rim, "#000000");

    for (const char* text :
         {"{\"radius\":1}\n\n{\"radius\":\n", "{}\n{}\n{\"radius\":\"big\"}\n"}) {
        engine::LogCapture log;
        EXPECT_FALSE(engine::FromJsonLines<game::Wheel>(text, "data.json")) << text;
        EXPECT_TRUE(log.Contains("data.json: line 3")) << text;
    }
    engine::LogCapture log;
    // A file that can't be read gives no list, not an empty one, and logs one error.
    EXPECT_FALSE(engine::ReadJsonLinesFile<game::Wheel>("/nonexistent/data.json"));
    EXPECT_EQ(log.errors(), 1);
}

}  // namespace
