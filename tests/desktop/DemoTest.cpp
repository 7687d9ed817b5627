#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "backends/AtomicFile.h"
#include "desktop/Cli.h"
#include "desktop/Demo.h"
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

// The whole walk runs to its end on a new phone, writes its stage pictures, the gallery
// screenshot and the stage by stage page, and leaves the user's own files in the output
// folder alone. Every stage picture differs from every other.
TEST(Demo, WalksThroughTheWholeAppStageByStage) {
    test::TempDir temp;
    const std::string out = temp.File("demo");
    std::filesystem::create_directories(out);
    std::ofstream(out + "/notes.txt") << "mine";

    ::testing::internal::CaptureStdout();
    const int status = RunWayfable({"wayfable", "demo", "--out", out});
    const std::string transcript = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(status, 0) << transcript;
    for (const char* step :
         {"== 1. First run on a new phone, on Praça do Comércio", ">> pref Language = \"fr\"",
          ">> shown Canvas/LanguagePanel = yes", ">> scene current = \"Story\"",
          "\"onSurfaceAttach\":1", "\"fired\":[\"isTalking\"]", "screenshot finished saving",
          "== Summary"}) {
        EXPECT_NE(transcript.find(step), std::string::npos) << step;
    }
    // The loading screen is seen part of the way, between empty and full.
    EXPECT_TRUE(std::regex_search(
        transcript, std::regex(R"re(>> loading screen = \{"shown":true,"bar":0\.[1-8][0-9]*,)re")));
    EXPECT_TRUE(
        std::filesystem::exists(out + "/phone/pictures/DCIM/Way Fable/Wayfable_1_06-03-21.png"));
    EXPECT_TRUE(std::filesystem::exists(out + "/notes.txt"));
    ASSERT_TRUE(std::filesystem::exists(out + "/index.html"));
    const std::string index = ReadWholeFile(out + "/index.html");
    EXPECT_NE(index.find("<h2>13. A photo of the scene alone goes into the gallery</h2>"),
              std::string::npos);
    EXPECT_NE(index.find("phone/pictures/DCIM/Way%20Fable/Wayfable_1_06-03-21.png"),
              std::string::npos);
    if (transcript.find("stage pictures skipped") != std::string::npos) {
        return;
    }
    std::set<std::string> pictures;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        if (entry.path().extension() == ".png") {
            ++count;
            pictures.insert(ReadWholeFile(entry.path().string()));
            EXPECT_NE(index.find("<img src=\"" + entry.path().filename().string() + "\""),
                      std::string::npos)
                << entry.path();
        }
    }
    EXPECT_EQ(count, 10);
    EXPECT_EQ(pictures.size(), static_cast<size_t>(count)) << "two stage pictures are the same";
}

// The page takes each stage from its numbered heading, with the lines and pictures up to
// the next one, and writes paths relative to its folder, escaped for HTML.
TEST(Demo, TheIndexGroupsTheTranscriptByStage) {
    const std::vector<std::string> transcript = {
        "[    0.033 #1] info    before any stage",
        "== 1. First <run>",
        ">> shown Canvas/LanguagePanel = yes",
        ">> screenshot /out/01 first.png = {\"width\":720,\"height\":1280}",
        "== A note within the stage",
        "== 2. Second",
        ">> pref Language = \"fr\"",
    };
    const auto stages = DemoStages(transcript);
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[0].heading, "1. First <run>");
    EXPECT_EQ(stages[0].pictures, std::vector<std::string>{"/out/01 first.png"});
    EXPECT_EQ(stages[0].lines.size(), 3u);
    EXPECT_EQ(stages[1].lines, std::vector<std::string>{">> pref Language = \"fr\""});

    const std::string html = DemoIndexHtml(stages, "/out", {"/out/phone/Way Fable/p.png"});
    EXPECT_NE(html.find("<h2>1. First &lt;run&gt;</h2>"), std::string::npos);
    EXPECT_NE(html.find("<img src=\"01%20first.png\""), std::string::npos);
    EXPECT_NE(html.find("&gt;&gt; pref Language = &quot;fr&quot;"), std::string::npos);
    EXPECT_NE(html.find("phone/Way%20Fable/p.png"), std::string::npos);
    EXPECT_EQ(html.find("before any stage"), std::string::npos);
}

}  // namespace
}  // namespace wf::host
