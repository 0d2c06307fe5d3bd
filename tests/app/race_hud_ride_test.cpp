// Accepting a gate's race in the real binary: the countdown runs on the HUD, then the race
// clock counts and the timer and checkpoint count stay at the top.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/json.h"

namespace {

std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "wheelie-race-hud-" + name;
}

// The gate timeline, then a tap on the offer's START button (1280×720 window).
constexpr const char* kAcceptGate =
    "0.2   control:throttle  1\n"
    "3.0   control:throttle  0\n"
    "3.3   control:brake     1\n"
    "5.6   control:brake     0\n"
    "10.0  pointer:1 down 527 320\n"
    "10.1  pointer:1 up 527 320\n";

engine::Json RideFor(const std::string& name, float seconds, const std::string& extra = "") {
    const std::string report = Temp(name + ".json");
    const std::string input = Temp(name + ".txt");
    std::remove(report.c_str());
    std::ofstream(input) << kAcceptGate;
    const std::string cmd = "XDG_STATE_HOME=" + Temp("state") + " " + WHEELIE_BINARY +
                            " --headless --scene 2 --bike 0 --seconds " + std::to_string(seconds) +
                            " --data-dir " + Temp(name + ".data") + " --input " + input +
                            " --report " + report + extra + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return engine::Json::parse(text.str(), nullptr, false);
}

bool Has(const engine::Json& list, const char* name) {
    for (const auto& n : list)
        if (n == name)
            return true;
    return false;
}

TEST(RaceHudRide, AcceptedGateCountsDownThenTheClockRuns) {
    // Mid-countdown: the panel is up, the clock has not started.
    engine::Json early = RideFor("early", 11.5f);
    ASSERT_TRUE(early.is_object() && early.contains("hud"));
    EXPECT_TRUE(Has(early["hud"]["shown"], "countDownScreen")) << early["hud"].dump();
    EXPECT_FALSE(Has(early["hud"]["shown"], "raceStartPrompt"));
    EXPECT_EQ(early["hud"]["race_timer"], 0.0);

    engine::Json a = RideFor("a", 15);
    engine::Json b = RideFor("b", 17);
    ASSERT_TRUE(a.is_object() && b.is_object());
    const engine::Json& hud = a["hud"];
    EXPECT_EQ(hud["countdown"], engine::Json::parse(R"(["3", "2", "1", "GO!"])")) << hud.dump();
    EXPECT_FALSE(Has(hud["shown"], "countDownScreen"));
    EXPECT_TRUE(Has(hud["shown"], "allCheckpointModeUI") || Has(hud["shown"], "allParkoutUI"));
    EXPECT_EQ(hud["timer"].get<std::string>().rfind("TIMER: ", 0), 0u) << hud["timer"];
    EXPECT_GT(hud["race_timer"].get<double>(), 0.5);
    // Two seconds later the clock has moved on (a physics step a frame), and the timer text too.
    const double gained = b["hud"]["race_timer"].get<double>() - hud["race_timer"].get<double>();
    EXPECT_GT(gained, 1.5);
    EXPECT_LT(gained, 3);
    EXPECT_NE(b["hud"]["timer"], hud["timer"]);
    // Released into first gear by the countdown.
    EXPECT_GE(a["gear"].get<int>(), 1);
}

TEST(RaceHudRide, TheTutorialHoldsTheRideUntilItsLastPage) {
    // Asked for headless, the tutorial stops the game a second in; nothing moves without NEXT.
    engine::Json r = RideFor("tutorial", 8, " --tutorial on");
    ASSERT_TRUE(r.is_object());
    EXPECT_TRUE(Has(r["hud"]["shown"], "tutorialInterface")) << r["hud"].dump();
    EXPECT_LT(r["distance"].get<double>(), 10);
}

}  // namespace
