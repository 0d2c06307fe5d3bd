/*
 * Tests reading, writing and folder creation on a real disk, in a temporary folder made anew for
 * each test that needs one. Failures are checked three ways: by the returned value, by the number
 * of errors logged, and by counting folder entries to find leftovers. One test kills a writing
 * child process to show that a reader sees a whole old or new file. The last needs no disk, as it
 * only checks how names are joined to a base folder.
 */
#include "engine/core/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "tests/engine/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace files = engine::files;

class FilesTest : public testing::Test {
protected:
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    size_t EntriesInFolder() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder_.path()), {}));
    }
    test::TempFolder folder_;
    engine::LogCapture log_;
};

TEST_F(FilesTest, WriteReplacesWholeFileAndReadGivesItBack) {
    // A NUL, a newline and a byte that is not valid UTF-8, so handling the data as text or as a C
    // string would change it.
    const std::string binary("a\0b\n\xff", 5);
    EXPECT_FALSE(files::Exists(path("data.bin")));
    ASSERT_TRUE(files::Write(path("data.bin"), "a much longer first version"));
    ASSERT_TRUE(files::Write(path("data.bin"), binary));
    EXPECT_TRUE(files::Exists(path("data.bin")));
    EXPECT_EQ(files::Read(path("data.bin")), binary);
    ASSERT_TRUE(files::Write(path("empty"), ""));
    EXPECT_EQ(files::Read(path("empty")), "");
    EXPECT_EQ(EntriesInFolder(), 2u);  // no temporary files left over
    EXPECT_EQ(log_.errors(), 0);
}

TEST_F(FilesTest, FailuresAreReportedAndLeaveNothingBehind) {
    fs::create_directory(folder_ / "a-folder");
    EXPECT_FALSE(files::Write(path("missing/file.txt"), "x"));
    EXPECT_FALSE(files::Write(path("a-folder"), "x"));  // rename over a folder fails
    EXPECT_FALSE(files::Read(path("nothing-here")));
    EXPECT_FALSE(files::Read(path("a-folder")));
    // One error for each of the four failed calls above.
    EXPECT_EQ(log_.errors(), 4);
    EXPECT_EQ(EntriesInFolder(), 1u);
    EXPECT_TRUE(fs::is_directory(folder_ / "a-folder"));
}

TEST_F(FilesTest, KilledWriterLeavesOldOrNewFileNeverAPart) {
    // Different letters and lengths make a mixture or a cut-off file differ from both strings.
    const std::string a(256 * 1024, 'a'), b(300 * 1024, 'b');
    ASSERT_TRUE(files::Write(path("save"), a));
    // The delays spread the kill over different moments of the child's write loop.
    for (int delay_us : {0, 300, 2000}) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The loop has no exit, so the child cannot fall through into the rest of the test
            // run. Only the kill ends it.
            for (int i = 0;; ++i) files::Write(path("save"), i % 2 ? a : b);
        }
        usleep(delay_us);
        kill(pid, SIGKILL);
        // Once the child has been reaped it can no longer replace the file during the read below.
        waitpid(pid, nullptr, 0);
        auto text = files::Read(path("save"));
        ASSERT_TRUE(text);
        EXPECT_TRUE(*text == a || *text == b) << "size " << text->size();
    }
}

TEST_F(FilesTest, CreateFoldersMakesParents) {
    EXPECT_TRUE(files::CreateFolders(path("x/y/z")));
    EXPECT_TRUE(fs::is_directory(folder_ / "x/y/z"));
    EXPECT_TRUE(files::CreateFolders(path("x/y/z")));  // already there
    ASSERT_TRUE(files::Write(path("plain"), "x"));
    EXPECT_FALSE(files::CreateFolders(path("plain/sub")));
    EXPECT_EQ(log_.errors(), 1);
}

TEST(JoinInside, KeepsNamesInsideTheFolder) {
    // "..hidden" merely starts with dots and is allowed, while "a/../../b" goes down one level and
    // up two, ending above the base. An embedded NUL would cut the path short in system calls.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"data.json", "/base/data.json"},
        {"screenshots/1920x1080 2026-01-02.png", "/base/screenshots/1920x1080 2026-01-02.png"},
        {"..hidden", "/base/..hidden"},
        {"", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"../store.sqlite3", std::nullopt},
        {"a/../../b", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const auto& [name, joined] : cases)
        EXPECT_EQ(engine::files::JoinInside("/base", name), joined) << name;
}

}  // namespace
