/*
 * Feeds content files, good and broken, to ContentChecker and compares the problems it collects.
 * Most tests pass text or files straight to a checker and read its Problems through Lines, while
 * one runs the whole check command and reads its output. A checker remembers what it has seen,
 * such as ids already used, so tests that need a clean start build a new one. Problems that depend
 * on several files, such as a story without a character, are looked for after Finish, which is
 * called last. The final test puts the shipped content through the same checks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backends/DesktopGallery.h"
#include "host/ContentChecker.h"
#include "tests/scenes/ContentFolder.h"
#include "tests/support/SceneFixture.h"

namespace wf::host {
namespace {

// The file name is left out, so a test that cares about it reads Problems itself. An empty entry
// leaves just the words of the problem.
std::vector<std::string> Lines(const ContentChecker& checker) {
    std::vector<std::string> out;
    for (const auto& p : checker.Problems()) {
        out.push_back((p.entry.empty() ? "" : p.entry + ": ") + p.what);
    }
    return out;
}

// A story that passes, with a thumbnail in the test's content folder.
std::string Story(const std::string& id, const std::string& lat, const std::string& extra = "") {
    // The latitude is pasted inside quotes, since the catalogue keeps coordinates as texts, so a
    // case can pass a malformed one. Members given in extra go before "StoryName" and must end
    // with their own comma.
    return R"({"StoryId":")" + id + R"(","Latitude":")" + lat +
           R"(","Longitude":"-9.1","City":"Lisbon",)" + extra +
           R"("StoryName":{"en":"a","pt":"a","es":"a","fr":"a","it":"a"},
              "CharacterName":{"en":"b","pt":"b","es":"b","fr":"b","it":"b"},
              "Description":{"en":"c","pt":"c","es":"c","fr":"c","it":"c"}})";
}

// Sets up the thumbnails the stories refer to: A1 and B2 have real pictures, D4 has a file that is
// no PNG, and C3, used by one case, has none.
class ContentCheckerTest : public ::testing::Test {
  protected:
    ContentCheckerTest() : checker_(temp_.Path()) {
        std::filesystem::create_directories(temp_.File("Thumbnail"));
        Picture picture;
        picture.width = 2;
        picture.height = 2;
        picture.format = PixelFormat::RGB24;
        // 2 x 2 pixels of 3 bytes each make the 12 bytes.
        picture.bytes.assign(12, 128);
        for (const char* id : {"A1", "B2"}) {
            // The stream is a temporary, so the file is written out and closed at the end of the
            // statement, before a test can read it.
            std::ofstream(temp_.File("Thumbnail/") + id + ".png", std::ios::binary)
                << DesktopGallery::EncodePng(picture);
        }
        std::ofstream(temp_.File("Thumbnail/D4.png")) << "png";
    }
    // Declared before the checker because members are built in this order and the checker's
    // constructor takes the folder's path.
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
        {"[" + Story("D4", "1") + "]",
         "D4: has a thumbnail that cannot be shown: Picture \"Thumbnail/D4\" is not a PNG "
         "picture"},
        {R"([{"StoryId":"A1","City":"Everywhere","StoryName":{},"CharacterName":{"en":"b","pt":"b","es":"b","fr":"b","it":"b"},"Description":{"en":"c","pt":"c","es":"c","fr":"c","it":"c"}}])",
         "A1: \"StoryName\" has no \"en\" text"},
        {"[3]", "entry 1: is not a JSON object"},
    };
    for (const auto& c : cases) {
        // A new checker for each case: with a shared one, the A1 of the first case would make the
        // later ones repeated ids, and old problems would satisfy the search below.
        ContentChecker checker(temp_.Path());
        checker.CheckText("c.json", c.catalogue);
        const auto lines = Lines(checker);
        // The line is searched for among the others, since a broken story may give more than one
        // problem.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.problem), lines.end())
            << c.problem << "\nwas: " << ::testing::PrintToString(lines);
    }
}

TEST_F(ContentCheckerTest, SentenceAndSubtitleFiles) {
    // The names s.json, t.json and x.json say nothing about the kind, so the checker has to tell
    // it from the members inside.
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
    // Problems come in the order the files were checked: one for s.json, two for the second
    // subtitle of t.json, one each for x.json and y.json. The good "French" and the first subtitle
    // add none.
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "English: has 2 sentences but 1 times");
    EXPECT_EQ(lines[1], "subtitle 2: time 1 is used by an earlier subtitle");
    EXPECT_EQ(lines[2], "subtitle 2: \"text\" has no \"it\" line");
    EXPECT_EQ(lines[3],
              "is not a story catalogue, a character file, a sentence file or a subtitle list");
    // For text that doesn't parse, the file name is compared and the parser's words are left open.
    EXPECT_EQ(checker_.Problems()[4].file, "y.json");
}

// What made `wayfable check` abort: deep nesting, a number beyond a double, bytes that are
// not UTF-8 in a file's text or its name, a folder for a file. Each is one problem line,
// and the output stays UTF-8 and says where it replaced bytes.
TEST_F(ContentCheckerTest, HostileFilesAreProblemLinesInValidOutput) {
    namespace fs = std::filesystem;
    // The byte E9 is an accented e in Latin-1 but no valid UTF-8 when it stands alone. It is used
    // in the file's name and in its text, as both can reach the output.
    const std::string latin = temp_.File("caf\xE9.json");
    std::ofstream(latin) << "{\"subtitles\":[{\"time\":1,\"text\":{\"en\":\"caf\xE9\"}}]}";
    const std::string deep = temp_.File("deep.json");
    std::ofstream(deep) << "{\"a\":" << std::string(100000, '[') << std::string(100000, ']')
                        << ",\"b\":1}";
    const std::string huge = temp_.File("huge.json");
    std::ofstream(huge) << R"({"English":{"sentence":["a"],"time":[1e400]}})";
    // Unlike 1e400, 3e9 fits in a double and parses. It is refused by the limit on seconds,
    // 2147483647.
    const std::string late = temp_.File("late.json");
    std::ofstream(late) << R"({"English":{"sentence":["a"],"time":[3e9]}})";
    const std::string folder = temp_.File("Thumbnail");
    // The same files go through the plain and the JSON output, and the same parts must be found in
    // both.
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json);
        std::vector<std::string> args = {"--content", temp_.Path(), latin, deep,
                                         huge,        late,         folder};
        if (json) {
            args.insert(args.begin(), "--json");
        }
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        std::FILE* out = std::tmpfile();
        const int status = RunCheckCommand(static_cast<int>(argv.size()), argv.data(), out, stderr);
        // The same stream was just written to, so it must be repositioned before it can be read.
        std::rewind(out);
        std::string text;
        // c is an int because EOF must differ from each possible byte; in a char, the byte FF
        // could be taken for the end.
        for (int c = 0; (c = std::fgetc(out)) != EOF;) {
            text += static_cast<char>(c);
        }
        std::fclose(out);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(text.find('\xE9'), std::string::npos) << "no byte that is not UTF-8 goes out";
        for (const char* expected :
             {"caf\xEF\xBF\xBD.json", "not UTF-8 are shown as U+FFFD", "nested deeper than 64",
              "number out of range", "time 1 is more than 2147483647 seconds",
              "is a folder, not a file"}) {
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        }
        if (json) {
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                // In JSON mode each line must be a complete JSON value by itself. accept tests
                // that without throwing.
                EXPECT_TRUE(Json::accept(line)) << line;
            }
        }
    }
}

// Character files: every member, the files they name in the content folder, one id per
// character, and a character for every story. The lines are those the story scene logs.
TEST_F(ContentCheckerTest, CharacterFilesAndTheStoriesTheyTell) {
    // Works in the same folder as the fixture, so the files it writes lie next to the thumbnails
    // and in the root the checkers were given.
    test::ContentFolder folder(temp_.Path());
    folder.WriteCharacterFiles("A", "Hello.", 1.0);
    folder.Write("Characters/A.json", test::ContentFolder::Character("A", "Ana"));
    checker_.CheckFile(folder.Path("Characters/A.json"));
    EXPECT_TRUE(checker_.Problems().empty()) << ::testing::PrintToString(Lines(checker_));

    // From here the good content is broken in several ways: a missing clip, a clip that is no
    // sound, sentences that are no JSON, a second file with the id A, and a file Q.json whose id
    // is C.
    std::filesystem::remove(folder.Path("Narration/A_es.wav"));
    folder.Write("Narration/A_pt.wav", "not a clip");
    folder.Write("SubsLib/A.json", "{oops");
    folder.Write("other/A.json", test::ContentFolder::Character("A", "Ana"));
    folder.Write("Characters/Q.json", test::ContentFolder::Character("C", "Cy"));
    // The fixture's checker has already met the character A, so a new one is used for the repeated
    // id to be counted from the start.
    ContentChecker checker(temp_.Path());
    checker.CheckFile(folder.Path("Characters/A.json"));
    // Comes after Characters/A.json, because the later file is the one reported and its line names
    // the earlier one.
    checker.CheckFile(folder.Path("other/A.json"));
    checker.CheckFile(folder.Path("Characters/Q.json"));
    checker.CheckText("c.json", "[" + Story("A1", "38.7") + "," + Story("B2", "38.7") + "]");
    // Whether a story has a character is known only once the files have been given to the checker,
    // so this comes after them. A1 begins with the id A and is told; neither A nor C begins B2.
    checker.Finish();
    const auto lines = Lines(checker);
    for (const std::string& expected : std::vector<std::string>{
             "narration: the \"es\" clip \"Narration/A_es.wav\" is not in the content",
             "id: \"A\" is the id of the character in " + folder.Path("Characters/A.json") + " too",
             "id: \"C\" is not the file's name: the file must be Characters/C.json",
             "narration: the \"en\" clip \"Narration/C_en.wav\" is not in the content",
             "B2: no character tells this story: a character file Characters/ID.json is needed "
             "whose id begins the story's id",
         }) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
            << expected << "\nwas: " << ::testing::PrintToString(lines);
    }
    // A clip that cannot be decoded and a sentence file that is not JSON name themselves.
    auto mentions = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    // These two problems include words from the decoder or the parser, so just the file names are
    // looked for.
    EXPECT_TRUE(mentions("Narration/A_pt.wav"));
    EXPECT_TRUE(mentions("SubsLib/A.json"));
    // A1 is told by A; no line about it.
    EXPECT_FALSE(mentions("A1:"));
}

TEST(ShippedContent, PassesTheChecker) {
    namespace fs = std::filesystem;
    const std::string root = std::string(WF_SOURCE_DIR) + "/content";
    ContentChecker checker(root);
    int files = 0;
    for (const char* folder : {"Catalogue", "Characters", "SubsLib", "Subtitles"}) {
        // With an error code, a folder that can't be opened ends its loop instead of throwing, and
        // the next folder is tried.
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(root) / folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->path().extension() == ".json") {
                checker.CheckFile(it->path().string());
                ++files;
            }
        }
    }
    checker.Finish();
    // If the root were wrong, no file would be checked and there might be no problems to report,
    // so at least one file must have been found.
    EXPECT_GT(files, 0);
    EXPECT_TRUE(checker.Problems().empty()) << ::testing::PrintToString(Lines(checker));
}

}  // namespace
}  // namespace wf::host
