// A headless run of the real binary writes a real picture of the riding scene, or fails.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/png.h"
#include "engine/render/texture.h"

namespace {

std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "wheelie-shot-" + name;
}

TEST(HeadlessScreenshot, RidingSceneIsDrawnNotBlack) {
    std::string shot = Temp("riding.png");
    std::remove(shot.c_str());
    // No X server: the picture must come from the off-screen context alone.
    std::string cmd = "env -u DISPLAY XDG_STATE_HOME=" + Temp("state") + " " + WHEELIE_BINARY +
                      " --headless --scene 2 --frames 30 --data-dir " + Temp("data") +
                      " --screenshot " + shot + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    engine::Texture png;
    ASSERT_TRUE(engine::ReadPng(shot, png));
    std::remove(shot.c_str());
    // Headless the screen is the default window's size.
    ASSERT_EQ(png.width(), 1280);
    ASSERT_EQ(png.height(), 720);
    // Sky above the street (bluer than it is red), the road below darker than the sky.
    engine::Color sky = png.GetPixel(640, 7), road = png.GetPixel(373, 640);
    EXPECT_GT(sky.b, sky.r + 0.1f);
    EXPECT_LT(road.r + road.g + road.b, sky.r + sky.g + sky.b);
}

}  // namespace
