// Parkour levels ridden headless by the real binary, read back from the race report: level 0's
// run to its finish and the slow-motion wait for the result; on level 3, a checkpoint entered
// twice and the skip after a rewarded advert.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <string>

#include "engine/core/json.h"
#include "tests/engine/temp_folder.h"

namespace {

constexpr const char* kCourseRide = WHEELIE_SOURCE_DATA_DIR "/rides/parkour-level-0.txt";
constexpr int kStartingCoins = 500;

// Rides `level` headless for `seconds` on a fresh data folder: the report.
engine::Json Ride(float seconds, const std::string& timeline, const std::string& extra = "",
                  int level = 0) {
    test::TempFolder run;
    const std::string report = (run / "report.json").string();
    const std::string input = (run / "ride.txt").string();
    std::ofstream(input) << timeline;
    const std::string cmd = "XDG_STATE_HOME=" + (run / "state").string() + " " + WHEELIE_BINARY +
                            " --headless --level " + std::to_string(level) + " --seconds " +
                            std::to_string(seconds) + " --data-dir " + (run / "data").string() +
                            " --input " + input + " --report " + report + extra +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    return engine::Json::parse(test::ReadBytes(report), nullptr, false);
}

bool Has(const engine::Json& list, const char* name) {
    for (const auto& n : list)
        if (n == name)
            return true;
    return false;
}

// Level 3's lane runs up +Z at x = -498: a kicker, a moving platform, a gap, a table; its
// checkpoints stand at z 306, 366, 420.2 and 474.2. Flat out, then braking after the platform to
// a stop between the second checkpoint and the gap's take-off, near z 367 by 12 s.
constexpr int kLevel = 3;
constexpr double kLaneX = -498, kSecondZ = 366, kThirdZ = 420.2;
constexpr const char* kStopAfterTwo =
    "0.2  control:throttle 1\n"
    "9.1  control:throttle 0\n"
    "9.1  control:brake    1\n";

}  // namespace

// The shipped ride reaches the finish; the world then runs at a tenth, and the result comes
// 4 s of real time later, paying the level's record by its rule and storing the time.
TEST(ParkourRunRide, TheResultFollowsTheFinishAfterFourSecondsOfRealTime) {
    const std::string ride = test::ReadBytes(kCourseRide);
    ASSERT_FALSE(ride.empty());
    const engine::Json done = Ride(25, ride);
    ASSERT_TRUE(done.is_object());
    const engine::Json& race = done["race"];
    EXPECT_EQ(race["mode"], "parkour");
    EXPECT_EQ(race["level"], 0);
    ASSERT_EQ(race["state"], "won") << race.dump();
    const double finished_at = race["finished_at"].get<double>();
    EXPECT_TRUE(Has(done["hud"]["shown"], "raceEndPrompt_Parkour"));
    EXPECT_FALSE(Has(done["hud"]["shown"], "allParkoutUI"));

    // The reward record of level 0: the first line of the shipped table.
    const std::string table = test::ReadBytes(WHEELIE_SOURCE_DATA_DIR "/data.json");
    const engine::Json record =
        engine::Json::parse(table.substr(0, table.find('\n')), nullptr, false);
    ASSERT_TRUE(record.is_object());
    const engine::Json& stats = done["stats"];
    const int air_seconds = static_cast<int>(stats["air_time"].get<double>());
    const int coins = record["completionReward"].get<int>() +
                      (stats["resets"] == 0 ? record["secondaryReward"].get<int>() / 4 : 0) +
                      record["tertiaryReward"].get<int>() / 4 * air_seconds;
    EXPECT_EQ(race["coins"], coins);
    // The kickers pay their jumps into the wallet on the way ("+50$").
    int jump_coins = 0;
    for (const auto& jump : done["jumps"]) {
        const std::string amount = jump["amount"].get<std::string>();
        if (!amount.empty())
            jump_coins += std::stoi(amount.substr(1));
    }
    EXPECT_EQ(race["wallet"], kStartingCoins + jump_coins + coins);
    const double time = race["time"].get<double>();
    EXPECT_DOUBLE_EQ(race["best_time_after"].get<double>(), time);
    EXPECT_EQ(race["stars"], time <= record["timeFor3Stars"].get<double>()   ? 3
                             : time <= record["timeFor2Stars"].get<double>() ? 2
                                                                             : 1);

    // Real seconds after the finish.
    const auto at = [&](double after) {
        engine::Json r = Ride(static_cast<float>(finished_at + after), ride);
        EXPECT_EQ(r["race"]["state"], "won") << after;
        EXPECT_DOUBLE_EQ(r["race"]["time"].get<double>(), time) << after;  // the clock stopped
        return r;
    };
    const engine::Json just_after = at(0.1);
    const engine::Json before = at(3.8);
    const engine::Json after = at(4.3);
    EXPECT_FALSE(Has(before["hud"]["shown"], "raceEndPrompt_Parkour"));
    EXPECT_TRUE(Has(after["hud"]["shown"], "raceEndPrompt_Parkour"));
    // Riding on at a tenth: about a tenth of the way its speed (m/s × 3.2) would take it.
    const double full_way = just_after["speed"].get<double>() / 3.2 * 3.7;
    const double ridden = before["distance"].get<double>() - just_after["distance"].get<double>();
    EXPECT_GT(ridden, 0.05 * full_way);
    EXPECT_LT(ridden, 0.2 * full_way);
}

// A reset puts the bike back into the second checkpoint: entering it again counts nothing,
// and the third counts as ever.
TEST(ParkourRunRide, ACheckpointEnteredTwiceCountsOnce) {
    const std::string ride = std::string(kStopAfterTwo) +
                             "12.5 control:brake 0\n"
                             "13.0 control:reset 1\n"
                             "13.1 control:reset 0\n"
                             "14.5 control:throttle 1\n";
    const engine::Json back = Ride(14.5f, ride, "", kLevel);
    ASSERT_TRUE(back.is_object());
    EXPECT_EQ(back["stats"]["resets"], 1);
    EXPECT_NEAR(back["position"][2].get<double>(), kSecondZ, 1);
    EXPECT_EQ(back["race"]["checkpoints"], 2);
    const engine::Json on = Ride(20, ride, "", kLevel);
    EXPECT_EQ(on["race"]["checkpoints"], 3);
}

// With 2 of 5 counted and the bike stopped short of the gap, the skip advert (6 s) puts it on
// the third checkpoint beyond the gap, facing down the lane: that counts, and riding straight on
// from there reaches the fourth.
TEST(ParkourRunRide, TheSkipPutsTheBikeOnTheThirdCheckpointFacingItsWay) {
    const std::string ride = std::string(kStopAfterTwo) +
                             "12.0 control:brake 0\n"
                             "12.1 pointer:1 down 640 97\n"  // SKIP (VIDEO), 1280×720
                             "12.2 pointer:1 up 640 97\n"
                             "19.0 control:throttle 1\n";
    const auto away = [](const engine::Json& r) {
        return std::hypot(r["position"][0].get<double>() - kLaneX,
                          r["position"][2].get<double>() - kThirdZ);
    };
    const engine::Json waiting = Ride(18, ride, " --adverts ready", kLevel);
    ASSERT_TRUE(waiting.is_object());
    EXPECT_EQ(waiting["race"]["checkpoints"], 2);
    EXPECT_GT(away(waiting), 10);
    const engine::Json skipped = Ride(18.8f, ride, " --adverts ready", kLevel);
    EXPECT_EQ(skipped["race"]["checkpoints"], 3);
    EXPECT_LT(away(skipped), 0.5);
    EXPECT_EQ(skipped["stats"]["resets"], 1);
    const engine::Json on = Ride(23, ride, " --adverts ready", kLevel);
    EXPECT_EQ(on["race"]["checkpoints"], 4);
    EXPECT_NEAR(on["position"][0].get<double>(), kLaneX, 2);
    EXPECT_EQ(on["race"]["state"], "running");
}
