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
    std::string cmd = std::string(WHEELIE_BINARY) + " " + args + " 2>&1";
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
    EXPECT_EQ(RunWheelie("--headless --scene 9 --data-dir /tmp/wheelie-test-exit", &out), 2);
    EXPECT_EQ(RunWheelie("--headless --frames 3 --data-dir /tmp/wheelie-test-exit"), 0);
}

TEST(Executable, MalformedInputTimelineNamesTheLine) {
    std::string path = ::testing::TempDir() + "bad_timeline.txt";
    FILE* f = fopen(path.c_str(), "w");
    fputs("0 key:Up 1\n1 key:Up maybe\n", f);
    fclose(f);
    std::string out;
    EXPECT_EQ(RunWheelie("--headless --frames 3 --data-dir /tmp/wheelie-test-exit --input " + path, &out), 2);
    EXPECT_NE(out.find("line 2"), std::string::npos) << out;
}

}  // namespace
