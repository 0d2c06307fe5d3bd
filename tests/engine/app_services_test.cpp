/*
 * Checks where the game keeps its files and which addresses it agrees to open. Folder tests pass
 * an environment lookup backed by a map into the resolver, so the expected paths don't depend on
 * the machine's own variables. Escaping and address checking are tested as pure functions from
 * tables, then used together by the service test, where an escaped subject goes into a mail
 * address that must reach the opener unchanged. That last test swaps the real opener for a
 * recorder and counts quit calls, so nothing leaves the process.
 */
#include "engine/platform/app_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/core/log.h"
#include "tests/engine/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::AppFolders;
using engine::ResolveAppFolders;

// The map moves into the closure, so a returned pointer stays valid as long as that copy of the
// lookup lives. A missing name gives nullptr while a variable set to nothing gives an empty
// string, and the resolver has to cope with both.
engine::EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> const char* {
        auto it = vars.find(name);
        return it != vars.end() ? it->second.c_str() : nullptr;
    };
}

TEST(AppFolders, FollowXdgVariablesThenHome) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        std::string data_dir, persistent, logs, cache;
    };
    // Besides precedence, the rows fix how paths are tidied: "/state/" must not produce a double
    // slash, and "/tmp/x/../y" collapses to "/tmp/y". The last row also shows that the data folder
    // option moves only the persistent data, leaving logs and cache under the home folder.
    const Case cases[] = {
        {"home only",
         {{"HOME", "/home/rider"}},
         "",
         "/home/rider/.local/share/wheelie",
         "/home/rider/.local/state/wheelie",
         "/home/rider/.cache/wheelie"},
        {"xdg set",
         {{"HOME", "/home/rider"},
          {"XDG_DATA_HOME", "/data"},
          {"XDG_STATE_HOME", "/state/"},
          {"XDG_CACHE_HOME", "/cache"}},
         "",
         "/data/wheelie",
         "/state/wheelie",
         "/cache/wheelie"},
        {"relative xdg ignored",
         {{"HOME", "/home/rider"},
          {"XDG_DATA_HOME", "rel"},
          {"XDG_STATE_HOME", ""},
          {"XDG_CACHE_HOME", "rel"}},
         "",
         "/home/rider/.local/share/wheelie",
         "/home/rider/.local/state/wheelie",
         "/home/rider/.cache/wheelie"},
        {"--data-dir wins",
         {{"HOME", "/home/rider"}, {"XDG_DATA_HOME", "/data"}},
         "/tmp/x/../y",
         "/tmp/y",
         "/home/rider/.local/state/wheelie",
         "/home/rider/.cache/wheelie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppFolders f = ResolveAppFolders(c.data_dir, FakeEnv(c.env));
        EXPECT_EQ(f.persistent_data, c.persistent);
        EXPECT_EQ(f.logs, c.logs);
        EXPECT_EQ(f.cache, c.cache);
    }
    // A relative --data-dir is pinned to the folder the game was started in.
    AppFolders rel = ResolveAppFolders("saves", FakeEnv({{"HOME", "/h"}}));
    EXPECT_EQ(rel.persistent_data, (fs::current_path() / "saves").string());
}

TEST(AppFolders, RawDataBesideAnInstalledProgramElseTheTree) {
    test::TempFolder prefix;
    fs::create_directories(prefix / "bin");
    // The expected fallback is worked out at run time, because the source tree may be absent where
    // the tests run; the install folder is then the answer.
    const std::string tree_or_installed = fs::is_directory(WHEELIE_SOURCE_DATA_DIR)
                                              ? WHEELIE_SOURCE_DATA_DIR
                                              : WHEELIE_INSTALL_DATA_DIR;
    EXPECT_EQ(ResolveAppFolders({}, FakeEnv({}), (prefix / "bin").string()).raw_data,
              tree_or_installed);
    // Order matters here: the same call was checked before this folder existed, so creating it
    // beside bin is the only change that can alter the result.
    fs::create_directories(prefix / "share" / "wheelie");
    EXPECT_EQ(ResolveAppFolders({}, FakeEnv({}), (prefix / "bin").string()).raw_data,
              (prefix / "share" / "wheelie").string());
}

TEST(EscapeUrl, FormEncodes) {
    // The star is three UTF-8 bytes and each is escaped separately. The control-character row
    // gives its length explicitly, since a plain literal would end at the NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Wheelie feedback", "Wheelie+feedback"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a&b=c?d/e#f%g+h", "a%26b%3Dc%3Fd%2Fe%23f%25g%2Bh"},
        {"5 ★", "5+%E2%98%85"},
        {std::string("\n\t\0", 3), "%0A%09%00"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(engine::EscapeUrl(in), out) << in;
}

TEST(OpenableAddress, OnlyPlainWebAndMailAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/store?id=com.wheelie.game", true},
        {"HTTP://example.com", true},
        {"mailto:feedback@example.com?subject=Rating+5&body=Hi%21", true},
        {"https://example.com/;touch$IFS'x'", true},  // odd but harmless without a shell
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"example.com", false},
        {"https:", false},
        {"https:///path", false},
        {"mailto:", false},
        {"-https://example.com", false},
        {"https://example.com/?q=; touch /tmp/x", false},
        {"https://example.com/`touch x`", false},
        {"https://example.com/$(touch${IFS}x)", false},
        {"https://example.com/\ntouch", false},
        {"https://example.com/\x7f", false},
        {"https://example.com/a\"b", false},
        {"https://exämple.com", false},
    };
    for (const auto& [address, ok] : cases)
        EXPECT_EQ(engine::IsOpenableAddress(address), ok) << address;
}

TEST(AppServices, OpensCheckedAddressesAndQuits) {
    auto recorder = std::make_unique<engine::RecordingUrlOpener>();
    // Ownership of the recorder passes to the services object below, so this pointer is usable
    // only while that object lives.
    auto* opened = recorder.get();
    int quits = 0;
    engine::AppServices app({}, std::move(recorder), [&] { ++quits; });
    engine::LogCapture log;
    EXPECT_TRUE(app.OpenUrl("mailto:feedback@example.com?subject=" + engine::EscapeUrl("5 stars")));
    EXPECT_FALSE(app.OpenUrl("https://example.com/ $(reboot)\n"));
    EXPECT_EQ(opened->opened(),
              std::vector<std::string>{"mailto:feedback@example.com?subject=5+stars"});
    // This assertion has to stop the test on failure, as the next line indexes the first log
    // entry. The refused address ended in a newline, which must not split that entry in two.
    ASSERT_EQ(log.errors(), 1);
    EXPECT_EQ(log.lines()[0].text.find('\n'), std::string::npos);
    app.Quit();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(app.version(), WHEELIE_VERSION);
}

}  // namespace
