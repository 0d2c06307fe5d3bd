// The level check: verdicts read from ride reports, and the whole check ridden by the binary.
#include "app/level_check.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
              R"({"level":11,"mode":"checkpoint","finished":true,"time":28.5,"stars":2,)"
              R"("timeFor3Stars":29.0,"timeFor2Stars":36.0,"timeLimit":56.0})");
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

// Runs `wheelie ARGS` in a data folder of its own (the rides run side by side) and gives each
// JSON line it printed; `status` gets its exit status.
std::vector<engine::Json> CheckOutput(const std::string& args, int& status) {
    std::string folder = "wheelie-level-check";
    for (char c : args) folder += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    const std::string cmd = std::string(WHEELIE_BINARY) + " " + args + " --data-dir " +
                            ::testing::TempDir() + folder + " 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int code = pclose(pipe);
    status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    std::vector<engine::Json> lines;
    std::istringstream text(out);
    std::string line;
    while (std::getline(text, line)) lines.push_back(engine::Json::parse(line, nullptr, false));
    return lines;
}

// The check of one level by the real binary: finished, with three stars, and the star
// thresholds shipped in the reward table are the ones today's ride gives (rerun
// scripts/measure_level_times.py when a change of the city or a course makes this fail). One
// test per level, so that the whole check spreads over the cores.
class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, IsFinishedAndItsShippedTimesAreItsMeasuredOnes) {
    const int level = GetParam();
    std::ifstream file(WHEELIE_SOURCE_DATA_DIR "/data.json");
    std::vector<engine::Json> table;
    for (std::string line; std::getline(file, line);) table.push_back(engine::Json::parse(line));
    ASSERT_EQ(table.size(), 35u);
    int status = -1;
    const std::vector<engine::Json> lines =
        CheckOutput("--check-level " + std::to_string(level), status);
    ASSERT_EQ(lines.size(), 1u);
    const engine::Json& j = lines[0];
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["level"], level) << j.dump();
    ASSERT_TRUE(j["finished"].get<bool>()) << j.dump();
    EXPECT_EQ(j["stars"], 3) << j.dump();
    // A second either way: the race clock's last digits may differ between builds.
    const engine::Json& record = table[static_cast<size_t>(level)];
    for (const char* key : {"timeFor3Stars", "timeFor2Stars"})
        EXPECT_NEAR(record[key].get<double>(), j[key].get<double>(), 1.0)
            << key << "; measured " << j.dump();
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(LevelCheck, EveryLevel, ::testing::Range(0, 35));

// The opponents grow from gentle to close: the weakest bike wins the first AI race against
// both of them and loses the last, which the fastest bike still wins (in the check of every level).
TEST(LevelCheck, TheWeakestBikeWinsTheFirstAIRaceButNotTheLast) {
    int status = -1;
    const std::vector<engine::Json> first = CheckOutput("--check-level 25 --bike 0", status);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0]["finished"].get<bool>()) << first[0].dump();
    EXPECT_EQ(status, 0);
    const std::vector<engine::Json> last = CheckOutput("--check-level 34 --bike 0", status);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_FALSE(last[0]["finished"].get<bool>()) << last[0].dump();
    EXPECT_EQ(last[0]["reason"], "against opponents 0, 1 of 2: lost: the opponent finished first");
    EXPECT_EQ(status, 1);
}
