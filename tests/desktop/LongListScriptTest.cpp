// A run script over a catalogue far longer than the screen: the list keeps cards only near
// the screen, yet every row is dumped in order, and a card below the visible area is
// reached by number and by path as a finger would scroll to it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "desktop/DeviceHost.h"
#include "desktop/ScriptRunner.h"
#include "tests/support/SceneFixture.h"

namespace wf::host {
namespace {

namespace fs = std::filesystem;

class LongListScriptTest : public ::testing::Test {
  protected:
    static constexpr int kFar = 200;

    LongListScriptTest() : out_(std::tmpfile()) {
        // The shipped content with kFar more stories 1 to 3 km north of the Praça do
        // Comércio, each further than the one before: after the castle, before Belém.
        const fs::path content = temp_.File("content");
        fs::copy(DefaultContentRoot(), content, fs::copy_options::recursive);
        std::ifstream in(content / "Catalogue" / "stories.json");
        std::stringstream shipped;
        shipped << in.rdbuf();
        std::string text = shipped.str();
        std::string far;
        for (int k = 0; k < kFar; ++k) {
            const std::string id = fmt::format("FAR{:03}", k);
            const std::string names = fmt::format(
                R"({{"en":"{0}","pt":"{0}","es":"{0}","fr":"{0}","it":"{0}"}})", "Story " + id);
            far += fmt::format(
                R"({{"StoryId":"{}","Latitude":"{:.4f}","Longitude":"-9.1364","City":"Lisbon",)"
                R"("StoryName":{},"CharacterName":{},"Description":{}}},)",
                id, 38.7175 + 0.0001 * k, names, names, names);
        }
        text.insert(text.find('[') + 1, far);
        std::ofstream(content / "Catalogue" / "stories.json") << text;
        host_ = std::make_unique<DeviceHost>(
            DeviceFolders{temp_.File("cache"), temp_.File("prefs.json"), temp_.File("pictures")},
            content.string());
    }
    ~LongListScriptTest() override { std::fclose(out_); }

    std::string Run(const std::string& script) {
        Transcript transcript(out_, false);
        host_->SetLogSink([&](const LogEntry& e) { transcript.LogLine(e); });
        ScriptContext context(*host_, transcript);
        RunScript(script, "test.wfs", context, MakeCommandTable());
        std::fflush(out_);
        std::rewind(out_);
        std::string output;
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, out_)) > 0) {
            output.append(buffer, n);
        }
        return output;
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    wf::test::TempDir temp_;
    std::FILE* out_;
    std::unique_ptr<DeviceHost> host_;
};

TEST_F(LongListScriptTest, EveryRowIsDumpedAndAFarCardIsReachedByNumberAndByPath) {
    const std::string out =
        Run("camera-permission granted\n"
            "location at 38.7075 -9.1364\n"
            "start\n"
            "press Canvas/LanguagePanel/English\n"
            "seconds 1\n"
            "cards Canvas/Stories/List\n"
            "children Canvas/Stories/List\n"
            "directions Canvas/Stories/List 153\n"
            "press Canvas/Stories/List/FAR190/Directions\n"
            "links\n");
    // Every row, nearest first: the square, the castle, the generated stories in order.
    EXPECT_EQ(Count(out, R"("id":"FAR)"), static_cast<size_t>(kFar)) << out;
    const size_t square = out.find(R"("id":"LIS03")");
    const size_t castle = out.find(R"("id":"LIS02")");
    const size_t first = out.find(R"("id":"FAR000")");
    const size_t last = out.find(R"("id":"FAR199")");
    const size_t belem = out.find(R"("id":"LIS01")");
    ASSERT_NE(belem, std::string::npos) << out;
    EXPECT_LT(square, castle);
    EXPECT_LT(castle, first);
    EXPECT_LT(first, last);
    EXPECT_LT(last, belem);
    // The list's children are the cards near the screen, not a card per story.
    const size_t children = out.find("children Canvas/Stories/List");
    ASSERT_NE(children, std::string::npos);
    EXPECT_EQ(Count(out.substr(children, out.find('\n', children) - children), "FAR1"), 0u);
    // Card 153 is FAR150's, far below the screen; FAR190's card is reached by its path.
    EXPECT_NE(out.find("38.7325"), std::string::npos) << out;  // FAR150's latitude
    EXPECT_NE(out.find("38.7365"), std::string::npos) << out;  // FAR190's
    EXPECT_EQ(out.find("not taken"), std::string::npos) << out;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
}

}  // namespace
}  // namespace wf::host
