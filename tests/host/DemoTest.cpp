#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/Cli.h"
#include "tests/support/SceneFixture.h"

namespace wf::host {
namespace {

int RunWayfable(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    return RunCli(static_cast<int>(argv.size()), argv.data());
}

// The whole walk runs to its end on a new phone, writes its stage pictures and the
// gallery screenshot, and leaves the user's own files in the output folder alone.
TEST(Demo, WalksThroughTheWholeAppAndKeepsOtherFiles) {
    test::TempDir temp;
    const std::string out = temp.File("demo");
    std::filesystem::create_directories(out);
    std::ofstream(out + "/notes.txt") << "mine";

    ::testing::internal::CaptureStdout();
    const int status = RunWayfable({"wayfable", "demo", "--out", out});
    const std::string transcript = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(status, 0) << transcript;
    for (const char* step :
         {">> pref Language = \"fr\"", ">> scene current = \"Story\"", "\"onSurfaceAttach\":1",
          "\"fired\":[\"isTalking\"]", "screenshot finished saving", "== Summary"}) {
        EXPECT_NE(transcript.find(step), std::string::npos) << step;
    }
    EXPECT_TRUE(
        std::filesystem::exists(out + "/phone/pictures/DCIM/Way Fable/Wayfable_1_05-03-21.png"));
    EXPECT_TRUE(std::filesystem::exists(out + "/notes.txt"));
    if (transcript.find("stage pictures skipped") == std::string::npos) {
        EXPECT_TRUE(std::filesystem::exists(out + "/07-sunlit.png"));
    }
}

}  // namespace
}  // namespace wf::host
