// Command-line parsing and the executable's exit codes.
#include "app/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

bool Parse(std::vector<const char*> args, app::LaunchOptions& out, std::string& error) {
    args.insert(args.begin(), "wheelie");
    return app::ParseOptions(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(Options, GoodFlags) {
    app::LaunchOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--frames", "30", "--seconds", "2.5", "--data-dir", "/tmp/w",
                       "--scene", "2", "--input", "ride.txt"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(*o.frames, 30);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(o.data_dir, "/tmp/w");
    EXPECT_EQ(o.scene, 2);
    EXPECT_EQ(o.input_file, "ride.txt");
}

TEST(Options, BadFlagsGiveOneLineErrors) {
    const std::vector<std::vector<const char*>> cases = {
        {"--bogus"}, {"--frames"}, {"--frames", "-3"}, {"--frames", "ten"}, {"--seconds", "nan"},
        {"--seconds", "0"}, {"--scene", "x"}, {"--data-dir", ""},
    };
    for (auto& args : cases) {
        app::LaunchOptions o;
        std::string error;
        EXPECT_FALSE(Parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

int RunWheelie(const std::string& args, std::string* output = nullptr) {
    // Logs of these runs stay out of the user's state folder.
    std::string cmd = "XDG_STATE_HOME=" + ::testing::TempDir() + "wheelie-test-state " +
                      std::string(WHEELIE_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string text;
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) text += buf;
    int status = p ? pclose(p) : -1;
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Executable, ExitCodes) {
    std::string out;
    EXPECT_EQ(RunWheelie("--version", &out), 0);
    EXPECT_NE(out.find("wheelie "), std::string::npos);
    EXPECT_EQ(RunWheelie("--help"), 0);
    EXPECT_EQ(RunWheelie("--nope", &out), 2);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_EQ(RunWheelie("--headless --scene 9 --data-dir " + ::testing::TempDir() + "wheelie-test-exit", &out), 2);
    EXPECT_EQ(RunWheelie("--headless --frames 3 --data-dir " + ::testing::TempDir() + "wheelie-test-exit"), 0);
}

TEST(Executable, MalformedInputTimelineNamesTheLine) {
    std::string path = ::testing::TempDir() + "bad_timeline.txt";
    FILE* f = fopen(path.c_str(), "w");
    fputs("0 key:Up 1\n1 key:Up maybe\n", f);
    fclose(f);
    std::string out;
    EXPECT_EQ(RunWheelie("--headless --frames 3 --data-dir " + ::testing::TempDir() + "wheelie-test-exit --input " + path, &out), 2);
    EXPECT_NE(out.find("line 2"), std::string::npos) << out;
}

}  // namespace

namespace {

TEST(Executable, UnwritableDataFolderStillRunsAndSaysSoOnce) {
    // A folder inside /proc can never be created, even by root.
    std::string out;
    EXPECT_EQ(RunWheelie("--headless --frames 5 --data-dir /proc/wheelie-no-such-folder", &out), 0);
    EXPECT_NE(out.find("Ran 5 frames"), std::string::npos) << out;
    int errors = 0;
    for (size_t at = out.find("ERROR"); at != std::string::npos; at = out.find("ERROR", at + 1)) ++errors;
    EXPECT_EQ(errors, 1) << out;
}

TEST(Executable, CorruptStoreFileIsMovedAsideAndTheGameRuns) {
    std::string dir = ::testing::TempDir() + "wheelie-corrupt-store";
    std::string cmd = "rm -rf " + dir + " && mkdir -p " + dir + " && echo garbage > " + dir + "/store.sqlite3";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string out;
    EXPECT_EQ(RunWheelie("--headless --frames 5 --data-dir " + dir, &out), 0);
    EXPECT_NE(out.find("Ran 5 frames"), std::string::npos) << out;
    FILE* ls = popen(("ls " + dir).c_str(), "r");
    char buf[256];
    std::string names;
    while (fgets(buf, sizeof buf, ls)) names += buf;
    pclose(ls);
    EXPECT_NE(names.find("broken"), std::string::npos) << names;
}

}  // namespace
