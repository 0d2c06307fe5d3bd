#pragma once
// Headless rides of the real binary that accept the first gate's race, read back from their
// reports. Shared by the race HUD and the race-leaving ride tests.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/json.h"

namespace gate_ride {

// Up the middle street and over its ramp, a stop just past the checkpoint gate beyond it, then a
// tap on the offer's START button (1280×720 window).
inline constexpr const char* kAcceptGate =
    "0.2   control:throttle  1\n"
    "3.6   control:throttle  0\n"
    "6.6   control:brake     1\n"
    "8.9   control:brake     0\n"
    "10.0  pointer:1 down 527 320\n"
    "10.1  pointer:1 up 527 320\n";

// Rides `timeline` headless on bike 0 for `seconds`; files are named after `prefix` and `name`.
// The report, or a discarded JSON value when the run wrote none.
inline engine::Json Ride(const std::string& prefix, const std::string& name, float seconds,
                         const std::string& timeline, const std::string& extra = "") {
    auto temp = [&](const std::string& leaf) { return ::testing::TempDir() + prefix + leaf; };
    const std::string report = temp(name + ".json");
    const std::string input = temp(name + ".txt");
    std::remove(report.c_str());
    std::ofstream(input) << timeline;
    const std::string cmd = "XDG_STATE_HOME=" + temp("state") + " " + WHEELIE_BINARY +
                            " --headless --scene 2 --bike 0 --seconds " + std::to_string(seconds) +
                            " --data-dir " + temp(name + ".data") + " --input " + input +
                            " --report " + report + extra + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return engine::Json::parse(text.str(), nullptr, false);
}

// Whether the report's list of names holds `name`.
inline bool Has(const engine::Json& list, const char* name) {
    for (const auto& n : list)
        if (n == name)
            return true;
    return false;
}

}  // namespace gate_ride
