// The level check: verdicts read from ride reports, and the whole check ridden by the binary.
#include "app/level_check.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "app/options.h"
#include "engine/core/json.h"

namespace {

app::RideReport Report(const char* mode, int level, const char* state, float time, int stars) {
    app::RideReport r;
    r.autopilot_route = "Level_" + std::to_string(level) + "_Route";
    r.autopilot_nodes = 40;
    r.race = app::RideReport::Race{};
    r.race->mode = mode;
    r.race->level = level;
    r.race->state = state;
    r.race->time = time;
    r.race->stars = stars;
    return r;
}

}  // namespace

TEST(LevelCheck, VerdictsFromTheReport) {
    struct Case {
        const char* name;
        app::RideReport report;
        bool finished;
        const char* reason;
    };
    app::RideReport other_level = Report("checkpoint", 12, "won", 30, 2);
    app::RideReport none;
    app::RideReport route_done = Report("parkour", 11, "running", 41, 0);
    route_done.autopilot_completed = true;
    app::RideReport riding = Report("checkpoint", 11, "running", 300, 0);
    riding.seconds = 300;
    riding.autopilot_node = 17;
    const Case cases[] = {
        {"won", Report("checkpoint", 11, "won", 28.5f, 2), true, ""},
        {"won without a result", Report("checkpoint", 11, "won", 28.5f, 0), false,
         "won, but no result followed"},
        {"out of time", Report("checkpoint", 11, "lost", 56, 0), false,
         "lost: the time ran out at 56 s"},
        {"beaten", Report("ai", 11, "lost", 30, 0), false, "lost: the opponent finished first"},
        {"route done", route_done, false,
         "the autopilot reached the end of Level_11_Route but the race did not finish"},
        {"still riding", riding, false,
         "still riding after 300 s, at node 17 of 40 of Level_11_Route"},
        {"no race", none, false, "the level's race did not start"},
        {"another level's race", other_level, false, "the level's race did not start"},
    };
    for (const Case& c : cases) {
        const app::LevelCheck check = app::JudgeLevelRide(11, c.report);
        EXPECT_EQ(check.finished, c.finished) << c.name;
        EXPECT_EQ(check.reason, c.reason) << c.name;
        EXPECT_EQ(check.level, 11);
        EXPECT_EQ(check.mode,
                  c.report.race && c.report.race->level == 11 ? c.report.race->mode : "checkpoint")
            << c.name;
    }
    const engine::Json won =
        engine::Json::parse(app::LevelCheckJson(app::JudgeLevelRide(11, cases[0].report)));
    EXPECT_EQ(won.dump(),
              R"({"level":11,"mode":"checkpoint","finished":true,"time":28.5,"stars":2})");
    const engine::Json lost =
        engine::Json::parse(app::LevelCheckJson(app::JudgeLevelRide(11, cases[2].report)));
    EXPECT_EQ(lost["reason"], "lost: the time ran out at 56 s");
}

// A ride stops once its race is decided and a win's result given, or 20 s past the route's end.
TEST(LevelCheck, TheRideStopsWhenThereIsNothingMoreToSee) {
    EXPECT_TRUE(app::LevelRideOver(Report("ai", 25, "lost", 30, 0), 0));
    EXPECT_TRUE(app::LevelRideOver(Report("ai", 25, "won", 30, 1), 0));
    EXPECT_FALSE(app::LevelRideOver(Report("ai", 25, "won", 30, 0), 0));  // result to come
    EXPECT_FALSE(app::LevelRideOver(Report("parkour", 0, "running", 30, 0), 19));
    EXPECT_TRUE(app::LevelRideOver(Report("parkour", 0, "running", 30, 0), 20));
}

// An AI race ridden against each opponent: finished only when every one was beaten, with the
// slowest win; otherwise the unbeaten ones are named.
TEST(LevelCheck, AnAIRaceMustBeWonAgainstEveryOpponent) {
    auto ride = [](bool won, float time) {
        app::LevelCheck c;
        c.level = 30;
        c.mode = "ai";
        c.finished = won;
        c.time = time;
        c.stars = won ? 1 : 0;
        c.reason = won ? "" : "lost: the opponent finished first";
        return c;
    };
    const app::LevelCheck all = app::CombineOpponentRides({ride(true, 25), ride(true, 27)});
    EXPECT_TRUE(all.finished);
    EXPECT_FLOAT_EQ(all.time, 27);
    const app::LevelCheck one =
        app::CombineOpponentRides({ride(true, 25), ride(false, 26), ride(true, 27)});
    EXPECT_FALSE(one.finished);
    EXPECT_FLOAT_EQ(one.time, 26);
    EXPECT_EQ(one.reason, "against opponent 1 of 3: lost: the opponent finished first");
    EXPECT_EQ(app::CombineOpponentRides({ride(false, 25), ride(false, 26)}).reason,
              "against opponents 0, 1 of 2: lost: the opponent finished first");
}

TEST(LevelCheck, OptionErrors) {
    const std::vector<std::vector<const char*>> bad = {
        {"wheelie", "--check-level", "35"},
        {"wheelie", "--check-level"},
        {"wheelie", "--check-level", "3", "--level", "4"},
        {"wheelie", "--check-levels", "--scene", "1"},
    };
    for (const auto& argv : bad) {
        app::LaunchOptions options;
        std::string error;
        EXPECT_FALSE(app::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error))
            << argv.back();
        EXPECT_FALSE(error.empty());
    }
    const char* argv[] = {"wheelie", "--check-levels"};
    app::LaunchOptions options;
    std::string error;
    ASSERT_TRUE(app::ParseOptions(2, argv, options, error)) << error;
    EXPECT_EQ(options.check_levels.size(), 35u);
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.autopilot);
}

// The whole check by the real binary: a verdict per level, the levels that can be finished today
// finished with a time and stars, and an exit status that says whether every level was.
TEST(LevelCheck, EveryLevelIsRiddenAndTheFinishableOnesFinish) {
    std::set<int> finishable;
    for (int level = 0; level <= 28; ++level) finishable.insert(level);
    finishable.insert({31, 32, 34});
    const std::string cmd = std::string(WHEELIE_BINARY) + " --check-levels --data-dir " +
                            ::testing::TempDir() + "wheelie-level-check 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    std::istringstream lines(out);
    std::string line;
    int level = 0;
    bool all = true;
    while (std::getline(lines, line)) {
        const engine::Json j = engine::Json::parse(line, nullptr, false);
        ASSERT_TRUE(j.is_object()) << line;
        EXPECT_EQ(j["level"], level) << line;
        const bool finished = j["finished"].get<bool>();
        all = all && finished;
        if (finishable.count(level)) {
            EXPECT_TRUE(finished) << line;
            EXPECT_GT(j["time"].get<double>(), 5) << line;  // a ride, not a jump to the finish
            EXPECT_GE(j["stars"].get<int>(), 1) << line;
        }
        EXPECT_EQ(j.contains("reason"), !finished) << line;
        ++level;
    }
    EXPECT_EQ(level, 35);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), all ? 0 : 1);
}
