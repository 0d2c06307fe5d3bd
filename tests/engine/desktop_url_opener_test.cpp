#include "engine/platform/desktop_url_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "tests/engine/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A stand-in for xdg-open that writes each argument it got on a line of its own.
fs::path FakeOpener(const test::TempFolder& folder) {
    fs::path script = folder / "fake-open";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" +
                                 (folder / "args").string() + "\"; done\n";
    chmod(script.c_str(), 0755);
    return script;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DesktopUrlOpener, HandsTheAddressOverAsOneArgumentWithoutAShell) {
    test::TempFolder folder;
    const fs::path marker = folder / "ran";
    const std::string attacks[] = {
        "https://example.com/;touch$IFS'" + marker.string() + "'",
        "https://example.com/$(touch$IFS'" + marker.string() + "')",
    };
    // Under a shell these addresses do run a command: the fixture is a real attack.
    [[maybe_unused]] int rc = std::system(("true " + attacks[0] + " 2>/dev/null").c_str());
    ASSERT_TRUE(fs::exists(marker));
    fs::remove(marker);

    engine::DesktopUrlOpener opener(FakeOpener(folder).string());
    for (const auto& address : attacks) {
        EXPECT_TRUE(opener.Open(address));
        opener.WaitAll();  // one at a time, so the lines come in order
    }
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(ReadAll(folder / "args"), attacks[0] + "\n" + attacks[1] + "\n");
}

TEST(DesktopUrlOpener, RefusesBadAddressesAndMissingProgram) {
    test::TempFolder folder;
    engine::LogCapture log;
    engine::DesktopUrlOpener opener(FakeOpener(folder).string());
    EXPECT_FALSE(opener.Open("https://example.com/?q=; touch " + (folder / "ran").string()));
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    engine::DesktopUrlOpener missing((folder / "no-such-program").string());
    EXPECT_FALSE(missing.Open("https://example.com"));
    opener.WaitAll();
    EXPECT_FALSE(fs::exists(folder / "args"));
    EXPECT_FALSE(fs::exists(folder / "ran"));
    EXPECT_EQ(log.errors(), 3);
}

}  // namespace
