// Headless runs of the real binary from the start scene: into the garage after the splash, on
// to free ride through taps, and each advert setting as the player meets it in the garage.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "wheelie-start-" + name;
}

// Points on the default 1280×720 screen: the canvases' 1920×1080 units times 2/3.
constexpr const char* kNoThanks = "493 450";
constexpr const char* kFreeRide = "640 333";
constexpr const char* kWatchVideo = "640 447";

std::string Tap(double at, const char* where) {
    return std::to_string(at) + " pointer:1 down " + where + "\n" + std::to_string(at + 0.1) +
           " pointer:1 up " + where + "\n";
}

/// Runs from scene 0 for `seconds` with `timeline`; each run has its own data folder.
int RunFromStart(const std::string& name, double seconds, const std::string& timeline,
                 std::string& output, const std::string& extra = "",
                 const std::string& services_json = "") {
    std::string data = Temp(name + ".data");
    ::mkdir(data.c_str(), 0755);
    if (!services_json.empty())
        std::ofstream(data + "/services.json") << services_json;
    std::string input = Temp(name + ".input.txt");
    std::ofstream(input) << timeline << "\n";
    std::string cmd = "XDG_STATE_HOME=" + Temp("state") + " " + WHEELIE_BINARY +
                      " --headless --scene 0 --seconds " + std::to_string(seconds) +
                      " --data-dir " + data + " --input " + input + " " + extra + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    output.clear();
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) output += buf;
    int status = p ? pclose(p) : -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Has(const std::string& text, const std::string& fragment) {
    return text.find(fragment) != std::string::npos;
}

TEST(StartSceneRun, TheSplashTimerLeadsIntoTheGarage) {
    std::string out;
    ASSERT_EQ(RunFromStart("timer-early", 9.5, "", out), 0) << out;
    EXPECT_TRUE(Has(out, "Splash:0")) << out;
    EXPECT_TRUE(Has(out, "in scene 0")) << out;
    ASSERT_EQ(RunFromStart("timer", 11, "", out), 0) << out;
    EXPECT_TRUE(Has(out, "in scene 1")) << out;
}

TEST(StartSceneRun, AnsweringTheSplashThenTappingFreeRideReachesTheRide) {
    std::string out;
    // Answered at 1 s, the loading bridge takes the player into the garage 6 s later.
    ASSERT_EQ(RunFromStart("answer", 7.5, Tap(1, kNoThanks), out), 0) << out;
    EXPECT_TRUE(Has(out, "in scene 1")) << out;
    ASSERT_EQ(RunFromStart("ride", 12, Tap(1, kNoThanks) + Tap(8, kFreeRide), out), 0) << out;
    EXPECT_TRUE(Has(out, "in scene 2")) << out;
    EXPECT_TRUE(Has(out, "Rode ")) << out;
}

TEST(StartSceneRun, EachAdvertSettingAsThePlayerMeetsIt) {
    struct Case {
        const char* name;
        std::string extra, services_json;
        const char* expect;  // null: no video result at all
    };
    const Case cases[] = {
        {"ready", "", "", "The ad was successfully shown."},
        {"ready-flag", "--adverts ready", R"({"adverts": "none"})",
         "The ad was successfully shown."},
        {"fail", "--adverts fail", "", "The ad failed to be shown."},
        {"fail-file", "", R"({"adverts": "fail"})", "The ad failed to be shown."},
        {"none", "--adverts none", "", nullptr},
    };
    // The garage comes at 10 s; the video is asked for at 11 s and would end at 17 s.
    for (const Case& c : cases) {
        std::string out;
        ASSERT_EQ(RunFromStart(c.name, 18, Tap(11, kWatchVideo), out, c.extra, c.services_json), 0)
            << c.name << out;
        EXPECT_TRUE(Has(out, "in scene 1")) << c.name << out;
        if (c.expect)
            EXPECT_TRUE(Has(out, c.expect)) << c.name << out;
        else
            EXPECT_FALSE(Has(out, "The ad ")) << c.name << out;
        EXPECT_FALSE(Has(out, "skipped")) << c.name << out;
    }
}

TEST(StartSceneRun, ABadAdvertSettingStopsTheGameAtStart) {
    std::string out;
    EXPECT_EQ(RunFromStart("bad-flag", 1, "", out, "--adverts sometimes"), 2);
    EXPECT_TRUE(Has(out, "--adverts needs ready, none or fail")) << out;
    EXPECT_EQ(RunFromStart("bad-file", 1, "", out, "", R"({"gameID": "12"})"), 2);
    EXPECT_TRUE(Has(out, "services.json: service setting gameID needs seven digits")) << out;
}

}  // namespace
