// Checkpoint levels ridden headless by the real binary, read back from the race report and the
// SQLite store the run leaves: a course ridden to its finish, a level left alone until its time
// runs out, and the one continue after a rewarded advert.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/json.h"
#include "engine/sqlite/sqlite_store.h"
#include "tests/engine/temp_folder.h"

namespace {

// Checkpoint level 17 (LEVEL08), ridden to its finish by the autopilot: the level check's ride,
// which its three-star time comes from.
constexpr int kCourseLevel = 17;
constexpr const char* kCourseRide = " --autopilot --bike 3";
constexpr float kCourseSeconds = 45;
// A level with a course nobody rides: its time limit is 38 s, run out 41.3 s in.
constexpr int kIdleLevel = 10;
constexpr int kStartingCoins = 500;

// Rides `level` headless for `seconds` on `run`'s data folder; the report.
engine::Json RideLevel(const test::TempFolder& run, int level, float seconds,
                       const std::string& input, const std::string& extra = "") {
    const std::string report = (run / "report.json").string();
    std::remove(report.c_str());
    const std::string cmd = "XDG_STATE_HOME=" + (run / "state").string() + " " + WHEELIE_BINARY +
                            " --headless --level " + std::to_string(level) + " --seconds " +
                            std::to_string(seconds) + " --data-dir " + (run / "data").string() +
                            (input.empty() ? "" : " --input " + input) + " --report " + report +
                            extra + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    return engine::Json::parse(test::ReadBytes(report), nullptr, false);
}

// The shipped reward record of `level`.
engine::Json RewardRecord(int level) {
    std::istringstream lines(test::ReadBytes(WHEELIE_SOURCE_DATA_DIR "/data.json"));
    std::string line;
    for (int i = 0; std::getline(lines, line); ++i)
        if (i == level)
            return engine::Json::parse(line, nullptr, false);
    return nullptr;
}

bool Has(const engine::Json& list, const char* name) {
    for (const auto& n : list)
        if (n == name)
            return true;
    return false;
}

}  // namespace

// The first finish pays the full completion reward and a quarter of each bonus (no reset, no
// nitro); the same ride again pays a quarter of the completion reward and stores its equal time
// again. Time, wallet and completed results are in the store, under their keys and types.
TEST(CheckpointRaceRide, TheCourseRiddenToItsFinishPaysAndStoresItsBestTime) {
    test::TempFolder run;
    const engine::Json record = RewardRecord(kCourseLevel);
    ASSERT_TRUE(record.is_object());
    const int completion = record["completionReward"].get<int>();
    const int bonuses =
        record["secondaryReward"].get<int>() / 4 + record["tertiaryReward"].get<int>() / 4;

    engine::Json r = RideLevel(run, kCourseLevel, kCourseSeconds, "", kCourseRide);
    ASSERT_TRUE(r.is_object());
    const engine::Json& race = r["race"];
    EXPECT_EQ(race["mode"], "checkpoint");
    EXPECT_EQ(race["level"], kCourseLevel);
    ASSERT_EQ(race["state"], "won") << race.dump();
    const double time = race["time"].get<double>();
    EXPECT_GT(time, 10);
    EXPECT_LE(time, record["timeFor3Stars"].get<double>());
    EXPECT_EQ(race["stars"], 3);
    EXPECT_EQ(race["coins"], completion + bonuses);
    EXPECT_TRUE(race["best_time_before"].is_null());
    EXPECT_DOUBLE_EQ(race["best_time_after"].get<double>(), time);
    EXPECT_EQ(race["wallet"], kStartingCoins + completion + bonuses);
    EXPECT_TRUE(Has(r["hud"]["shown"], "raceEndPrompt_Checkpoint")) << r["hud"].dump();
    {
        auto store = engine::OpenSqliteStore((run / "data").string());
        EXPECT_NEAR(store->GetFloat("ppf_Time_18"), time, 1e-3);
        EXPECT_EQ(store->GetInt("ppf_Money"), kStartingCoins + completion + bonuses);
        EXPECT_EQ(store->GetInt("ModeComplete"), 1);
    }

    engine::Json again = RideLevel(run, kCourseLevel, kCourseSeconds, "", kCourseRide);
    ASSERT_TRUE(again.is_object());
    const engine::Json& repeat = again["race"];
    ASSERT_EQ(repeat["state"], "won");
    EXPECT_DOUBLE_EQ(repeat["best_time_before"].get<double>(), time);
    EXPECT_DOUBLE_EQ(repeat["best_time_after"].get<double>(), time);
    EXPECT_EQ(repeat["coins"], completion / 4 + bonuses);
    EXPECT_EQ(repeat["wallet"], kStartingCoins + completion + 2 * bonuses + completion / 4);
    auto store = engine::OpenSqliteStore((run / "data").string());
    EXPECT_EQ(store->GetInt("ModeComplete"), 2);
}

// The first course, up the west street over its ramp and along the north street over its jump,
// is won by riding it: the ride reaches the finish inside the level's limit with no crash, and
// the jumps on the way pay.
TEST(CheckpointRaceRide, TheNorthStreetCourseIsWonByRiding) {
    struct Case {
        int level;
        float seconds;  // a little after the finish, once the stars are counted
        int graded_jumps;
    } cases[] = {{10, 20, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        test::TempFolder run;
        const std::string ride = std::string(WHEELIE_SOURCE_DATA_DIR) + "/rides/checkpoint-level-" +
                                 std::to_string(c.level) + ".txt";
        engine::Json r = RideLevel(run, c.level, c.seconds, ride);
        ASSERT_TRUE(r.is_object());
        EXPECT_EQ(r["race"]["state"], "won") << r["race"].dump();
        EXPECT_GE(r["race"]["stars"].get<int>(), 1);
        EXPECT_EQ(r["crashes"], 0);
        int graded = 0;
        for (const engine::Json& j : r["jumps"])
            graded += j["grade"] != "" && j["level"].get<bool>();
        EXPECT_EQ(graded, c.graded_jumps) << r["jumps"].dump();
    }
}

// Left alone at its start the level is lost when its limit runs out, and pays nothing.
TEST(CheckpointRaceRide, ALevelLeftAloneIsLostOnTimeAndPaysNothing) {
    test::TempFolder run;
    engine::Json r = RideLevel(run, kIdleLevel, 45, "");
    ASSERT_TRUE(r.is_object());
    const engine::Json& race = r["race"];
    EXPECT_EQ(race["mode"], "checkpoint");
    EXPECT_EQ(race["level"], kIdleLevel);
    EXPECT_EQ(race["state"], "lost");
    EXPECT_EQ(race["stars"], 0);
    EXPECT_EQ(race["coins"], 0);
    EXPECT_TRUE(race["best_time_before"].is_null());
    EXPECT_TRUE(race["best_time_after"].is_null());
    EXPECT_EQ(race["wallet"], kStartingCoins);
    EXPECT_TRUE(Has(r["hud"]["shown"], "checkpointLose_Screen"));
    EXPECT_TRUE(Has(r["hud"]["shown"], "continueRewarded_CP"));
    // The race HUD, its clock included, makes way for the lose screen.
    EXPECT_EQ(r["hud"]["timer"], "");
    auto store = engine::OpenSqliteStore((run / "data").string());
    EXPECT_EQ(store->GetFloat("ppf_Time_11"), 0);
    EXPECT_EQ(store->GetInt("ModeComplete"), 0);
}

// A tap on the lose screen's continue plays the 6 s house advert; then the race runs on for
// 10 s and is lost again, this time without a continue.
TEST(CheckpointRaceRide, TheContinueGivesTenSecondsOnce) {
    const std::string tap =
        "47.0 pointer:1 down 640 380\n"  // CONTINUE, 1280×720
        "47.1 pointer:1 up 640 380\n";
    struct Sample {
        float seconds;
        const char* state;
        bool lose_screen;
        bool continue_offered;
    } samples[] = {
        {50, "lost", true, true}, {56, "running", false, false}, {66, "lost", true, false}};
    for (const Sample& s : samples) {
        test::TempFolder run;
        const std::string input = (run / "tap.txt").string();
        std::ofstream(input) << tap;
        engine::Json r = RideLevel(run, kIdleLevel, s.seconds, input, " --adverts ready");
        ASSERT_TRUE(r.is_object()) << s.seconds;
        EXPECT_EQ(r["race"]["state"], s.state) << s.seconds;
        EXPECT_EQ(Has(r["hud"]["shown"], "checkpointLose_Screen"), s.lose_screen) << s.seconds;
        EXPECT_EQ(Has(r["hud"]["shown"], "continueRewarded_CP"), s.continue_offered) << s.seconds;
        EXPECT_EQ(r["race"]["coins"], 0);
        if (s.seconds == 56) {
            EXPECT_EQ(r["hud"]["timer"], "TIMER: 00m 07s");
        }
    }
}
