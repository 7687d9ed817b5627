/*
 * Drives the content checker with small made-up files, and once with the real content folder, and
 * compares the problems it reports with the exact lines expected. Text goes in through CheckText,
 * paths through CheckFile, and whole command runs through RunCheck; problems pile up in the
 * checker in the order they are found. Lines() flattens them so that a test can compare plain
 * strings. Some problems need several files to be seen by one checker, and a story without a
 * character is told after Finish(), so the tests that look for it call that last.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backends/ContentResources.h"
#include "backends/DesktopGallery.h"
#include "desktop/ContentChecker.h"
#include "platform/FileSystem.h"
#include "platform/JsonSyntax.h"
#include "platform/PlatformError.h"
#include "tests/scenes/ContentFolder.h"
#include "tests/support/GlbBuilder.h"
#include "tests/support/SceneFixture.h"

namespace wf::host {
namespace {

// Each problem without its file: "LINE:COLUMN: " where it has a place, then the entry
// and what.
std::vector<std::string> Lines(const ContentChecker& checker) {
    std::vector<std::string> out;
    for (const auto& p : checker.Problems()) {
        std::string line;
        if (p.line > 0) {
            line = std::to_string(p.line) + (p.column > 0 ? ":" + std::to_string(p.column) : "") +
                   ": ";
        }
        out.push_back(line + (p.entry.empty() ? "" : p.entry + ": ") + p.what);
    }
    return out;
}

// What `wayfable check` prints and answers.
struct CheckRun {
    int status = 0;
    std::string out;
    std::string err;
};

// Takes over the stream: it is closed here, so the caller must not touch it afterwards. The rewind
// is needed because the writer left the position at the end of what it wrote.
std::string ReadBack(std::FILE* f) {
    std::rewind(f);
    std::string text;
    // The character stays an int until it has been compared with EOF. In a char, the byte 0xFF
    // could look like the end of the file and cut the text short.
    for (int c = 0; (c = std::fgetc(f)) != EOF;) {
        text += static_cast<char>(c);
    }
    std::fclose(f);
    return text;
}

// Runs the command in-process with a temporary file for each stream, so that tests can tell what
// went to standard output from what went to the error stream. The files vanish when ReadBack
// closes them.
CheckRun RunChecks(const CheckOptions& options) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CheckRun run;
    run.status = RunCheck(options, out, err);
    run.out = ReadBack(out);
    run.err = ReadBack(err);
    return run;
}

// A story that passes, with a thumbnail in the test's content folder.
std::string Story(const std::string& id, const std::string& lat, const std::string& extra = "") {
    // The latitude is pasted in as quoted text, which lets a case pass "38,7" or "1e3" unchanged.
    // Anything in extra lands between two members, so it has to bring its own trailing comma. The
    // text spans three lines, which matters to tests that expect line numbers after a story.
    return R"({"StoryId":")" + id + R"(","Latitude":")" + lat +
           R"(","Longitude":"-9.1","City":"Lisbon",)" + extra +
           R"("StoryName":{"en":"a","pt":"a","es":"a","fr":"a","it":"a"},
              "CharacterName":{"en":"b","pt":"b","es":"b","fr":"b","it":"b"},
              "Description":{"en":"c","pt":"c","es":"c","fr":"c","it":"c"}})";
}

// Gives each test its own content folder with three thumbnails: A1 and B2 are real pictures, D4 is
// a file that is no PNG. C3 has none, so the cases can tell a missing thumbnail from a broken one.
// Stories named A1 or B2 therefore raise no thumbnail problem.
class ContentCheckerTest : public ::testing::Test {
  protected:
    ContentCheckerTest() : checker_(temp_.Path()) {
        std::filesystem::create_directories(temp_.File("Thumbnail"));
        Picture picture;
        picture.width = 2;
        picture.height = 2;
        picture.format = PixelFormat::RGB24;
        // Two by two pixels at three bytes each make 12 bytes; the count must follow the size and
        // format set above.
        picture.bytes.assign(12, 128);
        for (const char* id : {"A1", "B2"}) {
            std::ofstream(temp_.File("Thumbnail/") + id + ".png", std::ios::binary)
                << DesktopGallery::EncodePng(picture);
        }
        std::ofstream(temp_.File("Thumbnail/D4.png")) << "png";
    }
    // Must stay declared before checker_: members are built in declaration order, and the checker
    // is constructed from this folder's path.
    test::TempDir temp_;
    ContentChecker checker_;
};

// The two stories have different ids, a positive and a negative latitude and a thumbnail each, so
// a rule that became too strict shows up here as an unexpected line.
TEST_F(ContentCheckerTest, CleanCatalogueHasNoProblems) {
    checker_.CheckText("c.json", "[" + Story("A1", "38.7") + "," + Story("B2", "-0.5") + "]");
    EXPECT_TRUE(checker_.Problems().empty()) << ::testing::PrintToString(Lines(checker_));
}

TEST_F(ContentCheckerTest, CatalogueProblemsNameTheStory) {
    // Every catalogue here breaks a rule on purpose, and the expected line begins with the story's
    // id. The last case has no object to take an id from, so the entry is named by its position,
    // counted from 1.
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
        // A fresh checker for each case, because problems accumulate: with a shared one, a line
        // from an earlier case could satisfy a later search.
        ContentChecker checker(temp_.Path());
        checker.CheckText("c.json", c.catalogue);
        const auto lines = Lines(checker);
        // Searches for the line instead of comparing the whole list, since one fault can bring
        // others. An empty "StoryName", for instance, lacks the other languages as well as "en".
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.problem), lines.end())
            << c.problem << "\nwas: " << ::testing::PrintToString(lines);
    }
}

TEST_F(ContentCheckerTest, SentenceAndSubtitleFiles) {
    // One checker reads four files in a row, and the indexes below rely on its keeping their
    // order. The first file gives one line (English has 2 sentences and 1 time, French matches),
    // the second gives two, and the last two give one each: five in total.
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
    // ASSERT rather than EXPECT, because the lines after it index into the list and would read
    // past its end if it were shorter.
    ASSERT_EQ(lines.size(), 5u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "English: has 2 sentences but 1 times");
    EXPECT_EQ(lines[1], "subtitle 2: time 1 is used by an earlier subtitle");
    EXPECT_EQ(lines[2], "subtitle 2: \"text\" has no \"it\" line");
    EXPECT_EQ(lines[3],
              "is not a story catalogue, a character file, a sentence file, a subtitle list or "
              "an AR recording");
    EXPECT_EQ(checker_.Problems()[4].file, "y.json");
}

// Text that is not JSON: the first fault at its line and column, in the check's words.
TEST_F(ContentCheckerTest, ParseErrorsSayWhereAndWhat) {
    // Lines and columns count from 1, and columns count characters, not bytes. The first text has
    // 19 characters, so its end is column 20. In the second, the trailing blank lines are passed
    // over and the end is put just after the last text, at 3:11. In the nesting case the object is
    // level 1, so the 64th bracket opens level 65; five characters stand before the brackets,
    // which gives column 69.
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"{\"subtitles\": [1, 2", "1:20: unexpected end of file"},
        {"[\n  {\"a\": 1},\n  {\"a\": 2}\n\n", "3:11: unexpected end of file"},
        {"[1,\n ]", "2:2: expected a value"},
        {"[1 2]", "1:4: expected ',' or ']'"},
        {"{\"a\":1 \"b\":2}", "1:8: expected ',' or '}'"},
        {"{\"a\":1,}", "1:8: expected a member name in quotes"},
        {"{a:1}", "1:2: expected a member name in quotes"},
        {"{\"a\" 1}", "1:6: expected ':' after the member name"},
        {"[tru]", "1:2: expected a value (true, false or null?)"},
        {"[01]", "1:2: a malformed number"},
        {"[1.]", "1:2: a malformed number"},
        {"[-]", "1:2: a malformed number"},
        {"[1, 2e400]", "1:5: holds a number out of range"},
        {"[\"caf\xC3\xA9\", 1e999]", "1:10: holds a number out of range"},  // é is one column
        {"[\"a\\x\"]",
         "1:4: an escape that JSON does not have (\\\" \\\\ \\/ \\b \\f \\n \\r \\t "
         "\\uXXXX)"},
        {"[\"\\u12\"]", "1:3: a \\u escape without four hex digits"},
        {"[\"\\ud800x\"]", "1:3: a \\u escape of half a surrogate pair"},
        {"[\"a\nb\"]", "1:4: a line break in a string (write it as \\n)"},
        {"[\"a\tb\"]", "1:4: a control character in a string (write it as an escape)"},
        {"[\"\xC0\xAF\"]", "1:3: text that is not UTF-8"},      // an overlong '/'
        {"[\"\xED\xA0\x80\"]", "1:3: text that is not UTF-8"},  // a surrogate
        {"[\"abc", "1:2: a string that does not end"},
        {"[1] [2]", "1:5: text after the end of the JSON value"},
        {"\xEF\xBB\xBF[1,]", "1:4: expected a value"},  // the byte-order mark is no column
        {std::string(64, '[') + std::string(64, ']') + "x",
         "1:129: text after the end of the JSON value"},
        {"{\"a\":" + std::string(65, '['), "1:69: nested deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        ContentChecker checker(temp_.Path());
        checker.CheckText("x.json", c.text);
        // Compares the whole list: reading stops at the first fault, so broken text must give
        // exactly one line and no follow-up about the kind of file.
        EXPECT_EQ(Lines(checker), std::vector<std::string>{c.problem}) << c.text;
    }
}

// The check's own reading of JSON agrees with the app's reader on what is JSON, on every
// damaged copy of a few content files.
TEST(JsonSyntax, FindsAFaultExactlyWhenTheReaderRefuses) {
    // Both samples are valid before they are damaged. Between them they hold a surrogate pair, an
    // escaped quote, several number forms including an integer too long for 64 bits, empty
    // containers, a byte-order mark and a closing CR LF, so that the edits fall on the places
    // where two readers could disagree.
    const std::string samples[] = {
        R"({"subtitles":[{"time":1.5e2,"text":{"en":"caf\u00e9 \ud83d\ude00","pt":"x\"y"}}],
            "n":[true,false,null,-0,0.25,1E+3,12345678901234567890123]})",
        "\xEF\xBB\xBF[{\"StoryId\":\"A1\",\"x\":{\"y\":[[],{}]}}]\r\n",
    };
    // What the edits insert: characters that mean something in JSON, control characters, and bytes
    // from 0x80 up, which break UTF-8 when they land alone. The array ends in a zero byte that is
    // not meant to be picked, hence the "sizeof pieces - 1" below.
    const char pieces[] = "[]{},:\"\\ -+.0123456789eEtfnulx\n\t\x01\x80\xC3\xA9\xED\xF4\xFF";
    uint32_t seed = 7;
    // A small linear congruential generator with a fixed seed, so each run makes the same copies
    // and a failure can be repeated. The unsigned product wraps by definition. The low 8 bits are
    // shifted out because they repeat after short periods in such a generator. The argument must
    // not be 0.
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int refused = 0;
    for (const std::string& sample : samples) {
        for (int i = 0; i < 2000; ++i) {
            std::string text = sample;
            for (int edits = 1 + static_cast<int>(next(3)); edits > 0; --edits) {
                // The position may equal the text's length. Inserting there appends and resizing
                // there changes nothing, but erasing or replacing needs a real byte, hence the
                // checks in those cases. Adding 1 also keeps the argument of next() above 0 once
                // the text has been cut to nothing.
                const size_t at = next(static_cast<uint32_t>(text.size() + 1));
                switch (next(4)) {
                    case 0:
                        text.insert(at, 1, pieces[next(sizeof pieces - 1)]);
                        break;
                    case 1:
                        if (at < text.size()) {
                            text.erase(at, 1);
                        }
                        break;
                    case 2:
                        if (at < text.size()) {
                            text[at] = pieces[next(sizeof pieces - 1)];
                        }
                        break;
                    default:
                        text.resize(at);
                        break;
                }
            }
            bool throws = false;
            try {
                // Only PlatformError counts as a refusal. Any other exception leaves the loop and
                // fails the test, so the reader's way of refusing is checked along with its
                // answer.
                ParseJson(text, "sample");
            } catch (const PlatformError&) {
                throws = true;
            }
            refused += throws ? 1 : 0;
            EXPECT_EQ(JsonSyntax::Find(text).has_value(), throws) << ::testing::PrintToString(text);
        }
    }
    // Most copies are broken and some are not, so both answers were tried.
    EXPECT_GT(refused, 2000);
    // Two samples with 2000 copies each make 4000, so staying below that proves that at least one
    // copy was accepted. Changing the number of samples or rounds means changing both bounds.
    EXPECT_LT(refused, 4000);
}

// Catalogues go through simdjson's tree; what it does not take (here a byte-order mark)
// through the JSON tree. Both report the same problems in the same order, odd members too.
TEST_F(ContentCheckerTest, CatalogueProblemsAreTheSameFromEitherReader) {
    // Holds the three text maps without a comma before or after, so each catalogue that uses it
    // adds its own.
    const std::string maps = R"("StoryName":{"en":"a","pt":"a","es":"a","fr":"a","it":"a"},
        "CharacterName":{"en":"b","pt":"b","es":"b","fr":"b","it":"b"},
        "Description":{"en":"c","pt":"c","es":"c","fr":"c","it":"c"})";
    const std::string catalogues[] = {
        "[" + Story("A1", "38.7") + "," + Story("A1", "91") + "]",
        // A repeated member: the last one counts.
        R"([{"StoryId":"B2","StoryId":"A1","City":"Lisbon","City":"","Latitude":"1",)"
        R"("Longitude":"2","Longitude":3,)" +
            maps + R"(,"StoryName":{"en":"a","en":"","xx":"y"}}])",
        // Escaped member names, members of other types, unknown members of every kind.
        R"([{"\u0053toryId":"A1","City":7,"Latitude":null,"Longitude":"-9,1","More":)"
        R"({"a":[1,2.5,-3e2,true,false,null,"\u00e9"]},)" +
            maps + R"(},)" +
            R"({"StoryId":5,"City":"Everywhere","StoryName":[],)"
            R"("CharacterName":{"en":1},"Description":{}},"text",[],)" +
            Story("../x", "1") + "]",
        "[]",
    };
    for (const std::string& catalogue : catalogues) {
        ContentChecker fast(temp_.Path());
        fast.CheckText("c.json", catalogue);
        ContentChecker tree(temp_.Path());
        tree.CheckText("c.json", "\xEF\xBB\xBF" + catalogue);
        EXPECT_EQ(Lines(fast), Lines(tree)) << catalogue;
    }
    // Equal lists alone would also pass if both readers overlooked the same fault, so the second
    // catalogue is held against known lines too. Its last "City" is empty, its last "Longitude" is
    // the number 3 instead of text, and its second "StoryName" replaces the complete one, leaving
    // an empty "en" and no "it".
    ContentChecker checker(temp_.Path());
    checker.CheckText("c.json", catalogues[1]);
    const auto lines = Lines(checker);
    for (const char* expected :
         {"A1: has no \"City\" text", "A1: \"Longitude\" must be decimal text, e.g. \"38.7075\"",
          "A1: \"StoryName\" has no \"en\" text", "A1: \"StoryName\" has no \"it\" text"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
            << expected << "\nwas: " << ::testing::PrintToString(lines);
    }
}

// AR recordings and tracks are read by the app's readers; each line they refuse is a
// problem at that line.
TEST_F(ContentCheckerTest, RecordingsAndTracks) {
    // The part that the NMEA sentences below share. Their checksum is the exclusive-or of the
    // characters between "$" and "*", written in hexadecimal. The two times differ in one digit,
    // '0' against '1', which flips the lowest bit: 72 for 093000 and 73 for 093001. Changing this
    // text means working out both again.
    const std::string fix = "3842.4500,N,00908.1840,W,2.7,45.0,010526,,,A";
    const struct {
        std::string name;
        std::string text;
        std::vector<std::string> problems;
    } cases[] = {
        {"walk.jsonl",
         "{\"time\":0}\n\n{\"time\":1,\"camera\":{\"position\":[0,0]}}\r\n{\"time\": 2,\n"
         "{\"time\":0.5,\"colour\":1}\n{\"time\":3}\n{\"time\":0.25}\n",
         {"3: the camera position is not a list of 3 numbers", "4:12: unexpected end of the line",
          "5: the frame has an unknown member \"colour\"",
          "7: the time 0.250000 is earlier than the line before"}},
        // Told by content: lines of JSON objects, and an object with a time.
        {"walk.json", "{\"time\":0}\n{\"time\":-1}\n", {"2: the time is negative"}},
        {"one.json",
         "{\"time\":\"soon\"}",
         {"1: the time is not a number", "has no frame the AR engine can replay"}},
        {"none.jsonl",
         "[1]\n",
         {"1: the line is not a JSON object", "has no frame the AR engine can replay"}},
        {"walk.nmea",
         "$GPRMC,093000.00,A," + fix + "*00\n$GPRMC,093001.00,A," + fix + "*73\n",
         {"1: line skipped: GPRMC checksum mismatch: the sentence says 00, its text gives 72"}},
        {"walk.txt", "\xEF\xBB\xBF$GPRMC,093001.00,A," + fix + "*73\n", {}},
        {"walk.gpx",
         "<gpx><trk><trkseg>\n<trkpt lat=\"95\" lon=\"1\"><time>2020-01-01T00:00:00Z</time>"
         "</trkpt></trkseg></trk></gpx>",
         {"2: track point skipped: lat \"95\" is not a latitude",
          "has no track point with a position and a time"}},
        {"blank.jsonl", " \n\r\n", {"is empty"}},
    };
    for (const auto& c : cases) {
        ContentChecker checker(temp_.Path());
        checker.CheckText(c.name, c.text);
        EXPECT_EQ(Lines(checker), c.problems) << c.name;
        for (const auto& p : checker.Problems()) {
            EXPECT_EQ(p.file, c.name);
        }
    }
}

// Pictures and clips are told by their signature and decoded as the app decodes them.
TEST_F(ContentCheckerTest, PicturesAndClips) {
    // Reads two shipped files from the source tree, so renaming or removing either one breaks this
    // test.
    const std::string root = std::string(WF_SOURCE_DIR) + "/content/";
    const std::string png = ReadWholeFile(root + "Thumbnail/LIS01.png");
    const std::string ogg = ReadWholeFile(root + "Narration/LIS_en.ogg");
    // The cut copies keep their first bytes, so they are still recognised by signature and fail in
    // decoding instead. With 64 bytes of the clip left and a page starting at byte 58, just 6
    // bytes of that page remain, fewer than an Ogg page header needs.
    const struct {
        std::string name;
        std::string bytes;
        std::vector<std::string> problems;
    } cases[] = {
        {"LIS01.png", png, {}},
        {"LIS_en.ogg", ogg, {}},
        {"cut.png", png.substr(0, 100), {"could not be decoded: end of stream"}},
        {"cut.ogg",
         ogg.substr(0, 64),
         {"cannot be decoded: it is cut short inside its Ogg page at byte 58"}},
        {"photo.jpg", "\xFF\xD8\xFF\xE0", {"is a JPEG picture; the app shows PNG pictures only"}},
    };
    for (const auto& c : cases) {
        ContentChecker checker(temp_.Path());
        checker.CheckText(c.name, c.bytes);
        EXPECT_EQ(Lines(checker), c.problems) << c.name;
    }
}

// The command: a line per problem with its place, a summary line, status 1 or 0; a
// content folder that is not there is misuse, said once.
TEST_F(ContentCheckerTest, CommandSummarisesAndRefusesAMissingContentFolder) {
    const std::string broken = temp_.File("broken.json");
    std::ofstream(broken) << "[\n  " << Story("A1", "38.7") << ",\n  {\"StoryId\": }\n]";
    const std::string clean = temp_.File("clean.json");
    std::ofstream(clean) << R"({"English":{"sentence":["a"],"time":[1]}})";

    // The options are, in order, whether to print JSON Lines, the content folder and the files to
    // check.
    CheckRun run = RunChecks({false, temp_.Path(), {broken}});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, broken + ":5:15: expected a value\n1 file, 1 problem\n");
    run = RunChecks({false, temp_.Path(), {clean, clean}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "2 files, no problems\n");
    // A file that does not exist is a problem of that file, not misuse of the command: it is
    // counted among the 3 files and the others are still checked.
    run = RunChecks({false, temp_.Path(), {clean, broken, temp_.File("gone.json")}});
    EXPECT_EQ(run.out, broken + ":5:15: expected a value\n" + temp_.File("gone.json") +
                           ": does not exist\n3 files, 2 problems\n");

    // JSON Lines: one object per problem and nothing else.
    run = RunChecks({true, temp_.Path(), {broken, clean}});
    EXPECT_EQ(run.status, 1);
    // The members come in a fixed order, and an empty entry is written out rather than left out,
    // so a program reading the output finds the same members either way.
    EXPECT_EQ(run.out, "{\"file\":\"" + broken +
                           "\",\"line\":5,\"column\":15,\"entry\":\"\",\"problem\":\"expected a "
                           "value\"}\n");
    run = RunChecks({true, temp_.Path(), {clean}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");

    // Misuse is answered before any file is reported on: broken.json is in the list, yet nothing
    // goes to standard output. Status 2 keeps this apart from 1, which means that problems were
    // found.
    for (const bool json : {false, true}) {
        run = RunChecks({json, temp_.File("nowhere"), {broken, clean}});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "wayfable check: the content folder \"" + temp_.File("nowhere") +
                               "\" does not exist\n");
    }
    run = RunChecks({false, clean, {clean}});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "wayfable check: the content folder \"" + clean + "\" is not a folder\n");
    run = RunChecks({false, temp_.Path(), {}});
    EXPECT_EQ(run.status, 2);
}

// What made `wayfable check` abort: deep nesting, a number beyond a double, bytes that are
// not UTF-8 in a file's text or its name, a folder for a file. Each is one problem line,
// and the output stays UTF-8 and says where it replaced bytes.
TEST_F(ContentCheckerTest, HostileFilesAreProblemLinesInValidOutput) {
    namespace fs = std::filesystem;
    // In UTF-8 the byte 0xE9 has to be followed by two continuation bytes, so neither this name
    // nor the text written into the file is valid. The test needs a file system that takes such
    // bytes in a name.
    const std::string latin = temp_.File("caf\xE9.json");
    std::ofstream(latin) << "{\"subtitles\":[{\"time\":1,\"text\":{\"en\":\"caf\xE9\"}}]}";
    const std::string deep = temp_.File("deep.json");
    std::ofstream(deep) << "{\"a\":" << std::string(100000, '[') << std::string(100000, ']')
                        << ",\"b\":1}";
    // 1e400 is beyond the largest double, about 1.8e308, and is refused as the JSON is read. The
    // 3e9 of the next file fits a double and is refused later, as a time in seconds above the
    // 32-bit limit.
    const std::string huge = temp_.File("huge.json");
    std::ofstream(huge) << R"({"English":{"sentence":["a"],"time":[1e400]}})";
    const std::string late = temp_.File("late.json");
    std::ofstream(late) << R"({"English":{"sentence":["a"],"time":[3e9]}})";
    const std::string folder = temp_.File("Thumbnail");
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json);
        const CheckRun run = RunChecks({json, temp_.Path(), {latin, deep, huge, late, folder}});
        const int status = run.status;
        const std::string& text = run.out;
        EXPECT_EQ(status, 1);
        EXPECT_EQ(text.find('\xE9'), std::string::npos) << "no byte that is not UTF-8 goes out";
        // The fragments hold no quotes or backslashes, which JSON would escape, so the same list
        // fits both output forms. EF BF BD is U+FFFD in UTF-8, the replacement for the lone byte
        // in the file's name.
        for (const char* expected :
             {"caf\xEF\xBF\xBD.json", "not UTF-8 is shown as U+FFFD", "nested deeper than 64",
              "number out of range", "time 1 is more than 2147483647 seconds",
              "is a folder, not a file"}) {
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        }
        if (json) {
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                EXPECT_TRUE(Json::accept(line)) << line;
            }
        }
    }
}

// A catalogue (a .json file in a "Catalogue" folder) may be as large as the app reads one;
// every other file keeps the checker's own limit. The files are sparse: only their sizes
// matter here.
TEST_F(ContentCheckerTest, CataloguesHaveTheAppsSizeLimit) {
    namespace fs = std::filesystem;
    fs::create_directories(temp_.File("Catalogue"));
    // Each size is one byte past its limit. The first case relies on the catalogue limit being
    // larger than the general one: a file just over the general limit must still be read when it
    // lies in "Catalogue".
    const uintmax_t overChecker = FileSystem::kMaxReadBytes + 1;
    const uintmax_t overApp = ContentResources::kMaxCatalogueBytes + 1;
    const struct {
        const char* file;
        uintmax_t size;
        bool refusedForSize;
    } cases[] = {
        {"Catalogue/big.json", overChecker, false},
        {"big.json", overChecker, true},
        {"Catalogue/huge.json", overApp, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = temp_.File(c.file);
        // Creates an empty file and then grows it; the added part reads as zeros. Zeros are not
        // JSON, so even the file that is not refused for its size leaves a first problem to look
        // at.
        std::ofstream(path).close();
        fs::resize_file(path, c.size);
        ContentChecker checker(temp_.Path());
        checker.CheckFile(path);
        ASSERT_FALSE(checker.Problems().empty()) << "zeros are no catalogue either";
        const std::string what = checker.Problems()[0].what;
        EXPECT_EQ(what.find("bytes, more than the") != std::string::npos, c.refusedForSize) << what;
        fs::remove(path);
    }
}

// Character files: every member, the files they name in the content folder, one id per
// character, and a character for every story. The lines are those the story scene logs.
TEST_F(ContentCheckerTest, CharacterFilesAndTheStoriesTheyTell) {
    // Writes into the fixture's own folder, so the thumbnails of A1 and B2 are there for the
    // stories checked further down.
    test::ContentFolder folder(temp_.Path());
    folder.WriteCharacterFiles("A", "Hello.", 1.0);
    folder.Write("Characters/A.json", test::ContentFolder::Character("A", "Ana"));
    checker_.CheckFile(folder.Path("Characters/A.json"));
    EXPECT_TRUE(checker_.Problems().empty()) << ::testing::PrintToString(Lines(checker_));

    // The files were clean up to here, so each line expected below comes from one of these
    // changes: a clip removed, a clip that is no audio, a sentence file that is not JSON, a second
    // file with the id A, and a file Q.json whose character is C and has no files of its own.
    std::filesystem::remove(folder.Path("Narration/A_es.wav"));
    folder.Write("Narration/A_pt.wav", "not a clip");
    folder.Write("SubsLib/A.json", "{oops");
    folder.Write("other/A.json", test::ContentFolder::Character("A", "Ana"));
    folder.Write("Characters/Q.json", test::ContentFolder::Character("C", "Cy"));
    // One new checker has to see all the files, because a repeated id shows up only when they are
    // compared. Characters/A.json goes first, so the complaint falls on other/A.json and names the
    // first.
    ContentChecker checker(temp_.Path());
    checker.CheckFile(folder.Path("Characters/A.json"));
    checker.CheckFile(folder.Path("other/A.json"));
    checker.CheckFile(folder.Path("Characters/Q.json"));
    checker.CheckText("c.json", "[" + Story("A1", "38.7") + "," + Story("B2", "38.7") + "]");
    // Whether a story has a character is known only after the last file, so this must follow all
    // the checks. The character ids are A and C: A1 begins with A, while B2 begins with neither.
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
    EXPECT_TRUE(mentions("Narration/A_pt.wav"));
    EXPECT_TRUE(mentions("sentences: SubsLib/A.json:1:2: expected a member name in quotes"));
    // A1 is told by A; no line about it.
    EXPECT_FALSE(mentions("A1:"));
}

// A character's model must read, weigh what a shipped model may, and have the clips its
// animator picks and the mouth its lip-sync opens; a story's object must read.
TEST_F(ContentCheckerTest, TheModelsACharacterNames) {
    test::ContentFolder folder(temp_.Path());
    folder.WriteCharacterFiles("A", "Hello.", 1.0);
    std::string ana = test::ContentFolder::Character("A", "Ana");
    // Replacing zero characters inserts the new members just before "narration", so the inserted
    // text ends with a comma. A2 and A3 are named but not written yet, which gives the two lines
    // expected first.
    ana.replace(ana.find(R"("narration")"), 0,
                R"("model":"Models/A.glb","objects":{"A1":"Models/A1.glb","A2":"Models/A2.glb",)"
                R"("A3":"Models/A3.glb"},)");
    folder.Write("Characters/A.json", ana);
    folder.Write("Models/A.glb", test::GlbBuilder::Character().Build());
    folder.Write("Models/A1.glb", test::GlbBuilder::Object().Build());
    checker_.CheckFile(folder.Path("Characters/A.json"));
    EXPECT_EQ(Lines(checker_),
              (std::vector<std::string>{
                  "objects: the model of \"A2\" \"Models/A2.glb\" is not in the content",
                  "objects: the model of \"A3\" \"Models/A3.glb\" is not in the content"}));

    // A character model without "Talking" or a mouth; an object too heavy to ship and one
    // that is no model.
    test::GlbBuilder quiet = test::GlbBuilder::Character();
    // Removes the second animation, which has to be "Talking" for the expected line to hold;
    // reordering the animations in the builder would change what is tested.
    quiet.json["animations"].erase(1);
    quiet.json["meshes"][0]["extras"]["targetNames"] = {"Smile"};
    folder.Write("Models/A.glb", quiet.Build());
    test::GlbBuilder heavy = test::GlbBuilder::Object();
    // The padding alone is as long as the limit, so with anything else in the file the model is
    // too heavy, however small the rest is.
    heavy.json["extras"] = {{"padding", std::string(ContentChecker::kMaxModelBytes, 'x')}};
    folder.Write("Models/A2.glb", heavy.Build());
    // The literal is read as a C string and ends at its first zero byte, which leaves "glTF" and
    // one more byte: the 5 bytes named in the expected lines.
    folder.Write("Models/A3.glb", "glTF\2\0\0\0");
    ContentChecker checker(temp_.Path());
    checker.CheckFile(folder.Path("Characters/A.json"));
    const auto lines = Lines(checker);
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "model: Model \"Models/A.glb\" has no animation \"Talking\"");
    EXPECT_EQ(lines[1],
              "model: Model \"Models/A.glb\" has no morph target \"MouthOpen\" for the mouth");
    // Searching backwards from position 0 is a test for how the line begins. The exact size is
    // left open because it depends on what the builder writes; the limit is spelled out as 153600,
    // which is 150 times 1024, and has to follow the constant.
    EXPECT_EQ(lines[2].rfind("objects: Model \"Models/A2.glb\" is ", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("bytes; a model of the content is at most 153600 (150 KB)"),
              std::string::npos)
        << lines[2];
    EXPECT_EQ(lines[3], "objects: Model \"Models/A3.glb\" is cut short: 5 bytes");

    // A model checked on its own reads as any file does: its name leads the line.
    ContentChecker alone(temp_.Path());
    alone.CheckFile(folder.Path("Models/A3.glb"));
    alone.CheckFile(folder.Path("Models/A1.glb"));
    EXPECT_EQ(Lines(alone), std::vector<std::string>{"is cut short: 5 bytes"});
}

// Runs the checker over the content in the source tree as one set, so clashes between files are
// found too. A fault in a shipped file fails this test, and the output lists the problem lines.
TEST(ShippedContent, PassesTheChecker) {
    namespace fs = std::filesystem;
    const std::string root = std::string(WF_SOURCE_DIR) + "/content";
    ContentChecker checker(root);
    int files = 0;
    for (const char* folder : {"Catalogue", "Characters", "SubsLib", "Subtitles", "AR", "Tracks",
                               "Thumbnail", "Narration", "Models"}) {
        // With an error code the iterator does not throw: a folder that cannot be opened sets it
        // and the loop is skipped. Subfolders are not entered.
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(root) / folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->is_regular_file()) {
                checker.CheckFile(it->path().string());
                ++files;
            }
        }
    }
    // Catalogues are read before characters here, so stories can be matched with their characters
    // only now. The count after it guards against a wrong root, where no file would be read and
    // the empty problem list would look like a pass.
    checker.Finish();
    EXPECT_GT(files, 0);
    EXPECT_TRUE(checker.Problems().empty()) << ::testing::PrintToString(Lines(checker));
}

}  // namespace
}  // namespace wf::host
