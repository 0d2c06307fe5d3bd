// The reward table's authoring file: loading it, writing a template, and the game's own table.
#include "hud/get_rewards.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/app_services.h"
#include "engine/log.h"
#include "engine/world.h"
#include "races/game_modes.h"
#include "tests/engine/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using hud::GetRewards;

// A reward table whose application data folder is `folder`.
struct RewardsRig {
    explicit RewardsRig(const std::string& folder) {
        engine::AppFolders folders;
        folders.raw_data = folder;
        // Provided before the component is created, so the folder is known from the component's
        // first use.
        world.Provide(std::make_unique<engine::AppServices>(folders, nullptr, nullptr));
        rewards = &world.CreateObject("Manager").AddComponent<GetRewards>();
    }
    engine::World world;
    GetRewards* rewards = nullptr;
};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only the level and the completion reward vary; the other fields are fixed, so a test can check
// them against known values.
std::string Line(int level, int reward) {
    return R"({"levelName":"Level)" + std::to_string(level) + R"(","completionReward":)" +
           std::to_string(reward) +
           R"(,"secondaryReward":40,"tertiaryReward":20,"timeFor3Stars":30.5,"timeFor2Stars":40.0})";
}

TEST(GetRewards, LoadsOneRecordPerLine) {
    const std::string three = Line(1, 100) + "\n" + Line(2, 200) + "\n" + Line(3, 300);
    struct Case {
        const char* what;
        std::string text;
        // Completion rewards expected, in file order. In the bad-line case the third line is valid
        // but comes after the bad one, so only 100 remains.
        std::vector<int> rewards;
        int errors;
    } cases[] = {
        {"every line ended", three + "\n", {100, 200, 300}, 0},
        {"last line without a line feed", three, {100, 200, 300}, 0},
        {"a bad line stops the load", Line(1, 100) + "\n{oops\n" + Line(3, 300) + "\n", {100}, 1},
        {"a line that is not a record", Line(1, 100) + "\n[1, 2]\n", {100}, 1},
        {"empty file", "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        std::ofstream(folder / "data.json") << c.text;
        RewardsRig rig(folder.str());
        // If the load appended instead, `got` would begin with seven leftover entries, even for
        // the empty file.
        rig.rewards->allRewards.resize(7);  // the scene's table is replaced
        engine::LogCapture log;
        rig.rewards->GetData();
        std::vector<int> got;
        for (const auto& r : rig.rewards->allRewards) got.push_back(r.completionReward);
        EXPECT_EQ(got, c.rewards);
        EXPECT_EQ(log.errors(), c.errors);
    }
    // The loop compares completion rewards only, so one record is read here field by field. 30.5
    // and 40.0 are exact as floats, so plain equality holds.
    test::TempFolder folder;
    std::ofstream(folder / "data.json") << Line(2, 250) << "\n";
    RewardsRig rig(folder.str());
    rig.rewards->GetData();
    ASSERT_EQ(rig.rewards->allRewards.size(), 1u);
    const hud::RewardClass& r = rig.rewards->allRewards[0];
    EXPECT_EQ(r.levelName, "Level2");
    EXPECT_EQ(r.secondaryReward, 40);
    EXPECT_EQ(r.tertiaryReward, 20);
    EXPECT_EQ(r.timeFor3Stars, 30.5f);
    EXPECT_EQ(r.timeFor2Stars, 40.0f);
}

TEST(GetRewards, WritesATemplateOnlyWhereNoneIsAndReadsItBack) {
    test::TempFolder folder;
    RewardsRig rig(folder.str());
    EXPECT_FALSE(rig.rewards->DoesDataExists());
    rig.rewards->allRewards.resize(3);
    {
        engine::LogCapture log;
        rig.rewards->GetData();  // no file: an error, a template, an empty table
        EXPECT_TRUE(log.Contains("Cannot load game data, creating template!"));
        EXPECT_TRUE(log.Contains("Created Data Template!"));
    }
    // The template goes to disk only; its blank records reach the table with a later GetData, not
    // with this one.
    EXPECT_TRUE(rig.rewards->allRewards.empty());
    const std::string text = ReadText(folder / "data.json");
    std::istringstream lines(text);
    std::vector<std::string> all;
    // getline strips the line feeds and gives no extra empty line after the last one, so the count
    // is the number of records. The final line feed is checked on the raw text below.
    for (std::string l; std::getline(lines, l);) all.push_back(l);
    ASSERT_EQ(all.size(), 25u);
    EXPECT_EQ(all.front(), R"({"levelName":"Level1","completionReward":0,"secondaryReward":0,)"
                           R"("tertiaryReward":0,"timeFor3Stars":0.0,"timeFor2Stars":0.0})");
    EXPECT_NE(all.back().find(R"("levelName":"Level25")"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');

    std::ofstream(folder / "data.json") << Line(1, 900) << "\n";
    // True means that a file is there, not that this call wrote one.
    EXPECT_TRUE(rig.rewards->CreateData());  // a file is there: left alone
    EXPECT_EQ(ReadText(folder / "data.json"), Line(1, 900) + "\n");
    rig.rewards->GetData();
    ASSERT_EQ(rig.rewards->allRewards.size(), 1u);
    EXPECT_EQ(rig.rewards->allRewards[0].completionReward, 900);
}

// An installed game's data folder cannot be written: authoring there fails, says so and leaves
// nothing behind. Run as a user the permissions bind (root would write anyway).
TEST(GetRewards, ATemplateInAReadOnlyFolderFailsAndWritesNothing) {
    test::TempFolder folder;
    // 0555 lets everyone list and enter the folder but nobody create a file in it, root excepted.
    ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
    int fds[2];
    // The child has its own copy of memory, so a failed expectation there would not reach this
    // process. It reports by exit code and sends its error lines through the pipe.
    ASSERT_EQ(pipe(fds), 0);
    // Giving up root cannot be undone, so it is done in a child and the test runner keeps its
    // user.
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The group goes first: after setuid has given up root, the process may no longer change
        // its group. Exit code 3 means that the change of user failed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        engine::LogCapture log;
        RewardsRig rig(folder.str());
        const bool written = rig.rewards->CreateData();
        std::string errors;
        for (const auto& line : log.lines())
            if (line.level == engine::LogLevel::kError)
                errors += line.text + "\n";
        if (write(fds[1], errors.data(), errors.size()) != static_cast<ssize_t>(errors.size()))
            _exit(4);
        // _exit ends the child at once; returning would let it carry on with the remaining tests
        // as a second runner. Code 1 means that the call claimed success.
        _exit(written || log.Contains("Created Data Template!") ? 1 : 0);
    }
    // read reports the end only when no write end is open, so with this copy left open the loop
    // below would never finish.
    close(fds[1]);
    std::string errors;
    char buffer[512];
    // The pipe is drained before waitpid: a child blocked on a full pipe would never exit, and
    // both would wait for each other.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(errors.find("Data template not created: " + (folder / "data.json").string()),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("read-only"), std::string::npos) << errors;
    // Nothing at all may remain, so a half-written or temporary file would fail here too.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(GetRewards, WithoutADataFolderNothingIsLoadedOrWritten) {
    // This world has no AppServices at all, unlike the rig, which always names a folder.
    engine::World world;
    auto& rewards = world.CreateObject("Manager").AddComponent<GetRewards>();
    engine::LogCapture log;
    EXPECT_FALSE(rewards.DoesDataExists());
    EXPECT_FALSE(rewards.CreateData());
    EXPECT_TRUE(log.Contains("no data folder"));
    test::TempFolder folder;
    RewardsRig rig(folder.str());
    rig.rewards->rewardDataFileName = "../data.json";  // names stay inside the folder
    EXPECT_FALSE(rig.rewards->CreateData());
    // Joined to the folder, the name would land one level up, which is where this looks.
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "data.json"));
}

// The game's own table: a record for every level, the rewards growing level by level within
// each mode.
TEST(GetRewards, TheShippedTableCoversEveryLevel) {
    RewardsRig rig(WHEELIE_SOURCE_DATA_DIR);
    engine::LogCapture log;
    rig.rewards->GetData();
    EXPECT_EQ(log.errors(), 0);
    // Must stop the test on a mismatch, since the loop indexes the table by level up to
    // kLevelCount.
    ASSERT_EQ(rig.rewards->allRewards.size(), static_cast<size_t>(races::kLevelCount));
    for (int level = 0; level < races::kLevelCount; ++level) {
        SCOPED_TRACE(level);
        const hud::RewardClass& r = rig.rewards->allRewards[static_cast<size_t>(level)];
        // Levels count from 0 but names from 1, so index 0 is "Level1".
        EXPECT_EQ(r.levelName, "Level" + std::to_string(level + 1));
        EXPECT_GT(r.secondaryReward, 0);
        EXPECT_GT(r.tertiaryReward, 0);
        EXPECT_GT(r.timeFor2Stars, r.timeFor3Stars);
        // The first level of a mode has nothing to be compared with, so its rewards may drop below
        // the previous mode's. Testing level > 0 first keeps -1 out of ModeOfLevel.
        if (level > 0 && races::ModeOfLevel(level - 1) == races::ModeOfLevel(level)) {
            const hud::RewardClass& before =
                rig.rewards->allRewards[static_cast<size_t>(level - 1)];
            // The completion reward must rise at every step; the other two may stay equal but not
            // fall.
            EXPECT_GT(r.completionReward, before.completionReward);
            EXPECT_GE(r.secondaryReward, before.secondaryReward);
            EXPECT_GE(r.tertiaryReward, before.tertiaryReward);
        }
    }
}

}  // namespace
