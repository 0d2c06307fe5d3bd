// Command-line parsing and the executable's exit codes.
#include "app/options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs the parser on an argument list shaped like the one main receives. The program name goes in
// front because the first entry is not an option, and since args is a copy, the caller's list
// stays as it was. No null pointer follows the last argument here, so only the count marks the
// end.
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

// Each case must fail with a message that holds its fragment, so rewording an error in the parser
// means changing this table too. The limits are tested from both sides: 1280x8193 is one pixel too
// tall and fails, while 8192x8192 passes further down.
TEST(Options, BadFlagsGiveOneLineErrors) {
    struct Case {
        std::vector<const char*> args;
        const char* fragment;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "-3"}, "above 0"},
        {{"--frames", "ten"}, "above 0"},
        {{"--seconds", "nan"}, "above 0"},
        {{"--seconds", "0"}, "above 0"},
        {{"--scene", "x"}, "scene number"},
        {{"--data-dir", ""}, "folder"},
        {{"--resolution", "1280"}, "WIDTHxHEIGHT"},
        {{"--resolution", "0x0"}, "WIDTHxHEIGHT"},
        {{"--resolution", "1280x720x2"}, "WIDTHxHEIGHT"},
        {{"--resolution", "16384x16384"}, "at most 8192x8192"},
        {{"--resolution", "1280x8193"}, "at most 8192x8192"},
        {{"--play-clip"}, "needs a value"},
        {{"--input", ""}, "--input needs a file name"},
        {{"--report", ""}, "--report needs a file name"},
        {{"--screenshot", ""}, "--screenshot needs a file name"},
        {{"--play-clip", ""}, "--play-clip needs a clip name"},
        {{"--play-clip", "list", "--out", ""}, "--out needs a file name"},
        {{"--out", "clip.wav"}, "--out only goes with --play-clip"},
        {{"--adverts"}, "needs a value"},
        {{"--adverts", "Ready"}, "ready, none or fail"},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so nothing set by one refused command line reaches the
        // next.
        app::LaunchOptions o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.args[0] << ": " << error;
        // The message itself carries no line break; the executable's tests below expect exactly
        // one in the printed output.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    app::LaunchOptions o;
    std::string error;
    EXPECT_TRUE(Parse({"--resolution", "8192x8192", "--verbose"}, o, error)) << error;
    EXPECT_TRUE(o.verbose);
    // Must come before the next Parse, which fills the same options: adverts stays unset until its
    // flag is given.
    EXPECT_FALSE(o.adverts);
    EXPECT_TRUE(Parse({"--adverts", "none"}, o, error)) << error;
    EXPECT_EQ(o.adverts, services::AdvertFill::kNone);
}

// Runs the real binary through the shell and returns its exit code, or -1 if it could not be
// started. Standard error is merged into the captured text, so error lines can be checked as well.
// args is pasted in unquoted: the shell splits it at spaces, and '' in it becomes an empty
// argument.
int RunWheelie(const std::string& args, std::string* output = nullptr,
               const std::string& state_home = ::testing::TempDir() + "wheelie-test-state") {
    // Logs of these runs stay out of the user's state folder.
    std::string cmd =
        "XDG_STATE_HOME=" + state_home + " " + std::string(WHEELIE_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string text;
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) text += buf;
    // pclose waits for the run to end and gives its wait status. The -1 used when popen fails does
    // not count as a normal exit, since its low seven bits are 127 and not 0, so the function
    // returns -1.
    int status = p ? pclose(p) : -1;
    // The text is replaced and not appended to, so one string can serve several runs in a test.
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Executable, ExitCodes) {
    std::string out;
    EXPECT_EQ(RunWheelie("--version", &out), 0);
    EXPECT_NE(out.find("wheelie "), std::string::npos);
    EXPECT_EQ(RunWheelie("--help"), 0);
    EXPECT_EQ(RunWheelie("--nope", &out), 2);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    // 9 is a well-formed number, unlike the x refused in the parser's cases, yet it also ends with
    // exit code 2.
    EXPECT_EQ(
        RunWheelie("--headless --scene 9 --data-dir " + ::testing::TempDir() + "wheelie-test-exit",
                   &out),
        2);
    EXPECT_EQ(RunWheelie("--headless --frames 3 --data-dir " + ::testing::TempDir() +
                         "wheelie-test-exit"),
              0);
}

// Writes text byte for byte to a file in the test folder and returns its path. Mode wb empties a
// file left by an earlier run.
std::string WriteTemp(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
}

TEST(Executable, MalformedInputTimelineNamesTheLine) {
    std::string path = WriteTemp("bad_timeline.txt", "0 key:Up 1\n1 key:Up maybe\n");
    std::string out;
    EXPECT_EQ(RunWheelie("--headless --frames 3 --data-dir " + ::testing::TempDir() +
                             "wheelie-test-exit --input " + path,
                         &out),
              2);
    EXPECT_NE(out.find("line 2"), std::string::npos) << out;
}

// Every one of these is refused before the game starts: exit 2 and one line saying why.
TEST(Executable, BadCommandLinesExitTwoWithOneLine) {
    const std::string tmp = ::testing::TempDir();
    const std::string fifo = tmp + "wheelie-test-fifo";
    // mkfifo fails if the name already exists, so a pipe left by an interrupted run has to go
    // first.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Control names are case-sensitive: the trace test below rides with a lowercase throttle, and
    // this spelling is refused.
    const std::string typo = WriteTemp("typo_timeline.txt", "0.5 control:THROTTLE 1\n");
    struct Case {
        std::string args;
        const char* fragment;
    };
    const Case cases[] = {
        {"--input ''", "--input needs a file name"},
        {"--report ''", "--report needs a file name"},
        {"--screenshot ''", "--screenshot needs a file name"},
        {"--play-clip ''", "--play-clip needs a clip name"},
        {"--play-clip list --out ''", "--out needs a file name"},
        {"--out clip.wav", "--out only goes with --play-clip"},
        {"--resolution 16384x16384", "at most 8192x8192"},
        {"--input " + tmp, "is a folder"},
        {"--input /dev/zero", "not a regular file"},
        {"--input " + fifo, "not a regular file"},  // no writer: must not wait for one
        {"--input " + typo, "unknown control 'THROTTLE'"},
    };
    for (const Case& c : cases) {
        std::string out;
        // The valid flags come first, so a bad argument that slipped through would give a
        // three-frame run and not the expected 2.
        EXPECT_EQ(
            RunWheelie("--headless --frames 3 --data-dir " + tmp + "wheelie-test-exit " + c.args,
                       &out),
            2)
            << c.args << ": " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.args << ": " << out;
        EXPECT_NE(out.find(c.fragment), std::string::npos) << c.args << ": " << out;
    }
    std::remove(fifo.c_str());
}

// The target folder does not exist, so the output file cannot be created. That ends in exit code
// 1, apart from the 2 of a refused command line.
TEST(Executable, WriteErrorsSayWhyAndFail) {
    const std::string tmp = ::testing::TempDir();
    for (const char* option : {"--report", "--screenshot"}) {
        std::string out;
        EXPECT_EQ(RunWheelie("--headless --frames 3 --data-dir " + tmp + "wheelie-test-exit " +
                                 option + " " + tmp + "wheelie-no-such-folder/out",
                             &out),
                  1)
            << option;
        EXPECT_NE(out.find("No such file or directory"), std::string::npos)
            << option << ": " << out;
    }
}

// The bike's input traces are for whoever debugs it, in the log file with --verbose only.
TEST(Executable, BikeInputTracesStayOffTheTerminal) {
    const std::string tmp = ::testing::TempDir();
    // Both inputs fall inside the two-second ride, at 0.5 s and 1.5 s, so each has time to leave
    // its trace.
    const std::string ride =
        WriteTemp("trace_timeline.txt", "0.5 control:throttle 1\n1.5 control:left 1\n");
    for (bool verbose : {false, true}) {
        // The flag turns into 0 or 1, which gives the quiet and the verbose run separate state
        // folders.
        const std::string state = tmp + "wheelie-test-trace-" + std::to_string(verbose);
        // The check below reads every .log file in the folder, so traces from an earlier verbose
        // run would otherwise be found again.
        std::system(("rm -rf " + state).c_str());
        std::string out;
        EXPECT_EQ(
            RunWheelie("--headless --scene 2 --seconds 2 --data-dir " + tmp +
                           "wheelie-test-exit --input " + ride + (verbose ? " --verbose" : ""),
                       &out, state),
            0)
            << out;
        EXPECT_EQ(out.find("Entered"), std::string::npos) << out;
        std::string log;
        FILE* cat = popen(("cat " + state + "/wheelie/*.log").c_str(), "r");
        char buf[512];
        while (cat && fgets(buf, sizeof buf, cat)) log += buf;
        if (cat)
            pclose(cat);
        // Comparing with verbose checks both directions: the trace must be there with the flag and
        // absent without it. Full throttle is logged as 1.000000 and left as -1.000000.
        EXPECT_EQ(log.find("Entered BikeAccelForward 1.000000") != std::string::npos, verbose)
            << log;
        EXPECT_EQ(log.find("Entered BikeSteer -1.000000") != std::string::npos, verbose) << log;
    }
}

}  // namespace

namespace {

TEST(Executable, UnwritableDataFolderStillRunsAndSaysSoOnce) {
    // A folder inside /proc can never be created, even by root.
    std::string out;
    EXPECT_EQ(RunWheelie("--headless --frames 5 --data-dir /proc/wheelie-no-such-folder", &out), 0);
    EXPECT_NE(out.find("Ran 5 frames"), std::string::npos) << out;
    int errors = 0;
    // Counts each occurrence of the word by searching again one character past the last hit.
    for (size_t at = out.find("ERROR"); at != std::string::npos; at = out.find("ERROR", at + 1))
        ++errors;
    EXPECT_EQ(errors, 1) << out;
}

TEST(Executable, CorruptStoreFileIsMovedAsideAndTheGameRuns) {
    std::string dir = ::testing::TempDir() + "wheelie-corrupt-store";
    // Starting from an empty folder matters: a file moved aside by an earlier run would satisfy
    // the name check at the end.
    std::string cmd =
        "rm -rf " + dir + " && mkdir -p " + dir + " && echo garbage > " + dir + "/store.sqlite3";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string out;
    EXPECT_EQ(RunWheelie("--headless --frames 5 --data-dir " + dir, &out), 0);
    EXPECT_NE(out.find("Ran 5 frames"), std::string::npos) << out;
    FILE* ls = popen(("ls " + dir).c_str(), "r");
    char buf[256];
    std::string names;
    while (fgets(buf, sizeof buf, ls)) names += buf;
    pclose(ls);
    // The run must leave a file whose name contains broken; the listing is the only evidence of
    // the move, as the exit code is 0 either way.
    EXPECT_NE(names.find("broken"), std::string::npos) << names;
}

}  // namespace
