#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/ContentChecker.h"
#include "tests/support/SceneFixture.h"

namespace wf::host {
namespace {

std::vector<std::string> Lines(const ContentChecker& checker) {
    std::vector<std::string> out;
    for (const auto& p : checker.Problems()) {
        out.push_back((p.entry.empty() ? "" : p.entry + ": ") + p.what);
    }
    return out;
}

// A story that passes, with a thumbnail in the test's content folder.
std::string Story(const std::string& id, const std::string& lat, const std::string& extra = "") {
    return R"({"StoryId":")" + id + R"(","Latitude":")" + lat +
           R"(","Longitude":"-9.1","City":"Lisbon",)" + extra +
           R"("StoryName":{"en":"a","pt":"a","es":"a","fr":"a","it":"a"},
              "CharacterName":{"en":"b","pt":"b","es":"b","fr":"b","it":"b"},
              "Description":{"en":"c","pt":"c","es":"c","fr":"c","it":"c"}})";
}

class ContentCheckerTest : public ::testing::Test {
  protected:
    ContentCheckerTest() : checker_(temp_.Path()) {
        std::filesystem::create_directories(temp_.File("Thumbnail"));
        for (const char* id : {"A1", "B2"}) {
            std::ofstream(temp_.File("Thumbnail/") + id + ".png") << "png";
        }
    }
    test::TempDir temp_;
    ContentChecker checker_;
};

TEST_F(ContentCheckerTest, CleanCatalogueHasNoProblems) {
    checker_.CheckText("c.json", "[" + Story("A1", "38.7") + "," + Story("B2", "-0.5") + "]");
    EXPECT_TRUE(checker_.Problems().empty()) << ::testing::PrintToString(Lines(checker_));
}

TEST_F(ContentCheckerTest, CatalogueProblemsNameTheStory) {
    const struct {
        std::string catalogue;
        std::string problem;
    } cases[] = {
        {"[" + Story("A1", "38,7") + "]",
         "A1: \"Latitude\" \"38,7\" contains a comma; write the decimal point as '.'"},
        {"[" + Story("A1", "1e3") + "]", "A1: \"Latitude\" \"1e3\" is not a decimal number"},
        {"[" + Story("A1", "91") + "]", "A1: \"Latitude\" 91 is outside -90 to 90"},
        {"[" + Story("A1", "1") + "," + Story("A1", "2") + "]",
         "A1: \"StoryId\" is used by an earlier story"},
        {"[" + Story("../x", "1") + "]",
         "../x: \"StoryId\" is not safe as a resource name (use letters, digits, '_', '-' and "
         "'.')"},
        {"[" + Story("C3", "1") + "]", "C3: has no thumbnail Thumbnail/C3.png"},
        {R"([{"StoryId":"A1","City":"Everywhere","StoryName":{},"CharacterName":{"en":"b","pt":"b","es":"b","fr":"b","it":"b"},"Description":{"en":"c","pt":"c","es":"c","fr":"c","it":"c"}}])",
         "A1: \"StoryName\" has no \"en\" text"},
        {"[3]", "entry 1: is not a JSON object"},
    };
    for (const auto& c : cases) {
        ContentChecker checker(temp_.Path());
        checker.CheckText("c.json", c.catalogue);
        const auto lines = Lines(checker);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.problem), lines.end())
            << c.problem << "\nwas: " << ::testing::PrintToString(lines);
    }
}

TEST_F(ContentCheckerTest, SentenceAndSubtitleFiles) {
    checker_.CheckText(
        "s.json",
        R"({"English":{"sentence":["a","b"],"time":[2]},"French":{"sentence":["a"],"time":[1]}})");
    checker_.CheckText(
        "t.json",
        R"({"subtitles":[{"time":1,"text":{"en":"a","pt":"a","es":"a","fr":"a","it":"a"}},
                                        {"time":1,"text":{"en":"b","pt":"b","es":"b","fr":"b"}}]})");
    checker_.CheckText("x.json", R"({"hello":1})");
    checker_.CheckText("y.json", "{oops");
    const auto lines = Lines(checker_);
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "English: has 2 sentences but 1 times");
    EXPECT_EQ(lines[1], "subtitle 2: time 1 is used by an earlier subtitle");
    EXPECT_EQ(lines[2], "subtitle 2: \"text\" has no \"it\" line");
    EXPECT_EQ(lines[3], "is not a story catalogue, a sentence file or a subtitle list");
    EXPECT_EQ(checker_.Problems()[4].file, "y.json");
}

TEST(ShippedContent, PassesTheChecker) {
    namespace fs = std::filesystem;
    const std::string root = std::string(WF_SOURCE_DIR) + "/content";
    ContentChecker checker(root);
    int files = 0;
    for (const char* folder : {"Catalogue", "SubsLib", "Subtitles"}) {
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(root) / folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->path().extension() == ".json") {
                checker.CheckFile(it->path().string());
                ++files;
            }
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_TRUE(checker.Problems().empty()) << ::testing::PrintToString(Lines(checker));
}

}  // namespace
}  // namespace wf::host
