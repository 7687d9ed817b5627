/*
 * Runs the screen and screenshot commands on the simulated phone and checks the saved pictures and
 * the refusals. The two drawing tests probe for an OpenGL ES context first and are skipped without
 * one; the path test needs none, because a bad path is refused before a frame is drawn. The
 * working directory is state of the whole process, so the fixture holds it only for one test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "desktop/devices/GlHeadlessContext.h"
#include "backends/RenderImage.h"
#include "desktop/ScriptRunner.h"
#include "tests/desktop/ScriptFixture.h"

namespace wf::host {
namespace {

// `screenshot` writes relative to the folder the command runs in: the test runs in a
// temporary one and goes back afterwards.
class RenderCommandsTest : public test::ScriptFixture {
  protected:
    // The old folder is saved in the initialiser list, before the body changes it.
    RenderCommandsTest() : previous_(std::filesystem::current_path()) {
        std::filesystem::create_directories(temp_.File("work"));
        std::filesystem::current_path(temp_.File("work"));
    }
    // Runs before the base class destroys temp_, so the process has already left that folder.
    ~RenderCommandsTest() override { std::filesystem::current_path(previous_); }

    std::filesystem::path previous_;
};

TEST_F(RenderCommandsTest, ScreenshotSavesTheDrawnScreenAsPng) {
    if (!GlHeadlessContext::Create()) {
        GTEST_SKIP() << "No OpenGL ES context on this machine";
    }
    Run("start\nframes 2\nscreenshot shots/start.png\n");
    const std::string path = temp_.File("work/shots/start.png");
    ASSERT_TRUE(std::filesystem::exists(path));
    const Picture picture = RenderImage::ReadPng(path);
    EXPECT_EQ(picture.width, 720);
    EXPECT_EQ(picture.height, 1280);
    // The first run shows the language panel: its buttons are drawn, not a blank screen.
    int blue = 0;
    // Samples the middle column every 8 rows: 1280 / 8 gives 160 pixels, and more than 10 must be
    // strongly blue.
    for (int y = 0; y < picture.height; y += 8) {
        const uint8_t* p = picture.Pixel(360, y);
        blue += p[2] > 180 && p[0] < 80 ? 1 : 0;
    }
    EXPECT_GT(blue, 10);
}

TEST_F(RenderCommandsTest, ScreenSizeSetsTheFrameSize) {
    if (!GlHeadlessContext::Create()) {
        GTEST_SKIP() << "No OpenGL ES context on this machine";
    }
    Run("start\nscreen 1280 720\nframes 1\nscreenshot wide.png\n");
    const Picture picture = RenderImage::ReadPng(temp_.File("work/wide.png"));
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(picture.height, 720);
    EXPECT_NE(ErrorOf("screen 10 10").find("64 to 8192"), std::string::npos);
    EXPECT_NE(ErrorOf("screen wide 720").find("whole number"), std::string::npos);
}

TEST_F(RenderCommandsTest, ScreenshotPathsStayInTheFolderAndArePng) {
    // "a/../../x.png" starts inside the folder but climbs out of it; the last two lack the .png
    // ending.
    for (const char* bad : {"/tmp/x.png", "../x.png", "a/../../x.png", "x.jpg", "x"}) {
        EXPECT_NE(ErrorOf(std::string("screenshot ") + bad)
                      .find("must be a relative path ending in .png"),
                  std::string::npos)
            << bad;
    }
}

}  // namespace
}  // namespace wf::host
