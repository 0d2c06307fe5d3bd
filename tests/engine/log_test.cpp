// Log lines: one line each, texts as they stand, a file per run with the last few kept.
#include "engine/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TEST(Log, LinesGoToCapturesAsTheyStand) {
    engine::LogCapture capture;
    engine::Log::Info("<color=yellow>QUITTING APPLICATION!</color>");
    engine::Log::Error("two\nlines");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].text, "<color=yellow>QUITTING APPLICATION!</color>");
    EXPECT_EQ(capture.lines()[1].text, "two lines");  // a log entry never spans lines
    EXPECT_EQ(capture.errors(), 1);
}

TEST(Log, FilePerRunKeepsTheNewestFew) {
    fs::path dir = fs::path(::testing::TempDir()) / "wheelie-log-test";
    fs::remove_all(dir);
    for (int run = 0; run < 7; ++run) {
        ASSERT_TRUE(engine::Log::OpenFile(dir.string(), 3));
        engine::Log::Info("run " + std::to_string(run));
    }
    engine::Log::CloseFile();
    int files = 0;
    bool newest_kept = false;
    for (auto& e : fs::directory_iterator(dir)) {
        ++files;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        if (text.str() == "run 6\n") newest_kept = true;
    }
    EXPECT_EQ(files, 3);
    EXPECT_TRUE(newest_kept);
    fs::remove_all(dir);
}

TEST(Log, UnwritableFolderIsReportedNotFatal) {
    EXPECT_FALSE(engine::Log::OpenFile("/proc/wheelie-cannot-exist"));
    engine::Log::Info("still logging");  // stderr only; no crash
}
