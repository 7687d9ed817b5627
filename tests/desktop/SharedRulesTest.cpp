// Each kind of content file, bad, through the app's own reader and through `wayfable
// check`: both give the same verdict in the same words, and every line the app logs about
// the file names it.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "backends/AtomicFile.h"
#include "backends/SimulatedAREngine.h"
#include "catalogue/JSONImporter.h"
#include "desktop/ContentChecker.h"
#include "platform/PlatformError.h"
#include "playback/CharactersManager.h"
#include "playback/SubScript.h"
#include "scenes/CharacterFile.h"
#include "tests/playback/PlaybackFixture.h"

namespace wf::host {
namespace {

using test::PlaybackFixture;

// The check's problems as the app's log writes them: "FILE: ENTRY: what", or
// "FILE line N: what" for a line of a recording.
std::vector<std::string> CheckLines(const std::string& file, const std::string& text) {
    // The checker is built anew for each call, so a problem or an id met in one text can't turn up
    // in the lines of the next.
    ContentChecker checker(WF_SOURCE_DIR "/content");
    checker.CheckText(file, text);
    std::vector<std::string> out;
    for (const auto& p : checker.Problems()) {
        std::string where = p.file;
        // A problem about the file as a whole has no line above 0 and keeps the bare file name, as
        // in "r.jsonl: has no frame the AR engine can replay".
        if (p.line > 0) {
            where += " line " + std::to_string(p.line);
        }
        out.push_back(where + ": " + (p.entry.empty() ? "" : p.entry + ": ") + p.what);
    }
    return out;
}

// The messages keep the log's order, and callers compare the whole vector, so an extra or a
// missing message at this level fails a test just as a wrong one does.
std::vector<std::string> LogLines(const Log& log, LogLevel level) {
    std::vector<std::string> out;
    for (const auto& e : log.Entries()) {
        if (e.level == level) {
            out.push_back(e.message);
        }
    }
    return out;
}

// Frames of a recording, one a line, around the frame under test.
std::string Recording(const std::string& bad) {
    return R"({"time":0,"camera":{"position":[0,0,0],"rotation":[0,0,0,1]}})"
           "\n" +
           bad + "\n" + R"({"time":2,"light":{"exposure":0.2,"kelvin":5200}})" + "\n";
}

TEST(SharedRulesTest, ARecordingLineTheCheckRefusesTheEngineRefusesInTheSameWords) {
    // The text stops inside the third vertex, before its last number. The case adds 1.5e38 and
    // closes the brackets, so the vertex out of range is number 2, counted from 0.
    const std::string surface =
        R"({"time":1,"surface":{"id":1,"type":1,"vertices":[[0,-1.2,0],[1,-1.2,0],[0,-1.2,)";
    const struct {
        std::string line;
        std::string what;
    } cases[] = {
        {R"({"time":1,"light":{"exposure":3e38,"kelvin":6500}})",
         "the exposure 3e+38 is outside -1 to 1"},
        {surface + R"(1.5e38]],"triangles":[0,1,2]}})",
         "surface vertex 2 is more than 100000 metres from the tracking origin"},
        {R"({"time":1,"light":{"exposure":0,"kelvin":1e9}})",
         "the colour temperature 1000000000 is above 100000 kelvin"},
        {R"({"time":1,"points":[{"id":1,"position":[0,0,1],"confidence":7}]})",
         "point 0 confidence 7 is outside 0 to 1"},
        {R"({"time":1,"camera":{"position":[0,-2e5,0],"rotation":[0,0,0,1]}})",
         "the camera position is more than 100000 metres from the tracking origin"},
        {R"({"time":1,"targets":[{"id":1,"name":"P","position":[0,0,1],"width":-1,)"
         R"("height":1,"trackingState":1}]})",
         "target 0 width -1 is not a length above 0 and up to 100000 metres"},
    };
    for (const auto& c : cases) {
        const std::string file = "walk.jsonl";
        const std::string text = Recording(c.line);
        const std::vector<std::string> expected = {file + " line 2: " + c.what};
        EXPECT_EQ(CheckLines(file, text), expected) << c.line;

        // A fresh log and engine for each case keep earlier messages and frames out of the
        // comparison. The log is set before the load, since the lines looked for are written while
        // loading.
        Log log;
        SimulatedAREngine ar;
        ar.SetLog(&log);
        EXPECT_EQ(ar.LoadRecording(text, file), expected) << c.line;
        EXPECT_EQ(LogLines(log, LogLevel::Error), expected) << c.line;
        EXPECT_EQ(ar.FrameCount(), 2u) << c.line;  // the line alone is refused
    }
    // A recording of only such lines: nothing to replay, which the check says too.
    const std::string bad = R"({"time":0,"light":{"exposure":-5,"kelvin":6500}})";
    // Two problems are expected in this order: first the refused line with its number, then the
    // file as a whole, which has no frame left.
    EXPECT_EQ(CheckLines("r.jsonl", bad),
              (std::vector<std::string>{"r.jsonl line 1: the exposure -5 is outside -1 to 1",
                                        "r.jsonl: has no frame the AR engine can replay"}));
    SimulatedAREngine ar;
    ar.LoadRecording(bad, "r.jsonl");
    EXPECT_EQ(ar.FrameCount(), 0u);
}

// Wires one subtitle box to both a CharactersManager and a SubScript, so a test can drive either
// of them and read the result from the same label. The references are bound in the initialiser
// list, to objects made by the base fixture's helpers.
class SharedPlaybackRulesTest : public PlaybackFixture {
  protected:
    SharedPlaybackRulesTest()
        : audioLanguage(MakeDropdown("AudioLanguage", 0)),
          subsLanguage(MakeDropdown("SubsLanguage", 0)),
          box(MakeLabel("Subtitles", "")),
          manager(MakeObject("Manager").AddComponent<CharactersManager>()),
          runner(MakeObject("Tour").AddComponent<SubScript>()) {
        manager.audioLanguage = audioLanguage;
        manager.subsLanguage = subsLanguage;
        manager.textMBox = box.Owner();
        manager.characterName = "LIS";
        runner.textMBox = box.Owner();
        runner.subsLanguage = subsLanguage;
        // The language and the fields above are set before the one frame stepped here, so whatever
        // the components do on that frame finds them in place.
        prefs_.SetString("Language", "en");
        StepFrames(1);
    }

    // Every text the box shows over `seconds`.
    std::set<std::string> Shown(double seconds) {
        // The text already in the box is not a change, so it is put in first. A sentence shown as
        // soon as the subtitles start would otherwise be missed. Being a set, the result drops
        // repeats and order.
        std::set<std::string> texts = {box.text};
        for (const auto& change : Watch(box, seconds, Now())) {
            texts.insert(change.text);
        }
        return texts;
    }

    Dropdown& audioLanguage;
    Dropdown& subsLanguage;
    TextLabel& box;
    CharactersManager& manager;
    SubScript& runner;
};

// The check runs on the text and the manager on a cache file with the same content. Their lines
// must match exactly, so the check is given the full cache path as its file name.
TEST_F(SharedPlaybackRulesTest, ASentenceTheCheckRefusesIsSkippedWithTheSameWordsNamingTheFile) {
    // In the first case "a" alone has both a text and a number for its time: 5, null and ["x"] are
    // no texts, and the time of "e" is the text "1". In the case with one time for three
    // sentences, "b" and "c" have no time and drop out. When "English" is broken, the good
    // "French" is not shown in its place.
    const struct {
        const char* json;
        std::set<std::string> shown;  // what the box may show: never a broken sentence
    } cases[] = {
        // Wrong types: a number, null and a list for texts; text and true for times.
        {R"({"English": {"sentence": ["a", 5, null, ["x"], "e"], "time": [1, 1, 1, 1, "1"]}})",
         {"a"}},
        {R"({"English": {"sentence": ["a", "b", "c"], "time": [1, true, 1]}})", {"a", "c"}},
        // Times beyond what can be waited for, and below zero.
        {R"({"English": {"sentence": ["a", "b", "c"], "time": [1, 1e300, 2147483648]}})", {"a"}},
        {R"({"English": {"sentence": ["a", "b"], "time": [-1, 1]}})", {"b"}},
        // Counts that differ, and a language that is no language object.
        {R"({"English": {"sentence": ["a", "b", "c"], "time": [1]}})", {"a"}},
        {R"({"English": ["a"], "French": {"sentence": ["f"], "time": [1]}})", {""}},
        {R"({"English": {"sentence": "a", "time": [1]}})", {""}},
        {R"({"English": {"sentence": ["a"], "time": 1}})", {""}},
    };
    const std::string path = files_.CachePath() + "/SubsLib/LIS.json";
    for (const auto& c : cases) {
        // The log and the box are cleared first, since the previous case's warnings or last
        // sentence would count against this one.
        log().Clear();
        box.text = "";
        const std::vector<std::string> expected = CheckLines(path, c.json);
        // Without this, a case that neither side refuses would pass the comparison below with two
        // empty lists.
        EXPECT_FALSE(expected.empty()) << c.json;
        WriteCacheFile("SubsLib/LIS.json", c.json);
        manager.StartSubs();
        // Six seconds outlast the longest list, five sentences of one second each, so a broken
        // sentence that was wrongly shown would be seen.
        EXPECT_EQ(Shown(6), c.shown) << c.json;
        manager.StopSubs();
        EXPECT_EQ(LogLines(log(), LogLevel::Warning), expected) << c.json;
        EXPECT_TRUE(LogLines(log(), LogLevel::Error).empty()) << c.json;
    }
    // Text that is no JSON object: the check refuses it where it stops, the app's error
    // names the file.
    WriteCacheFile("SubsLib/LIS.json", "{\"English\": [1,");
    manager.StartSubs();
    // The log was not cleared after the last case, so a count of one also relies on that case
    // having logged no error. It is an ASSERT because the first element is read next.
    ASSERT_EQ(LogLines(log(), LogLevel::Error).size(), 1u);
    EXPECT_NE(LogLines(log(), LogLevel::Error)[0].find(path), std::string::npos);
    // Just the number of problems is compared here: for text that doesn't parse, the two sides
    // need not use the same words.
    EXPECT_EQ(CheckLines("LIS.json", "{\"English\": [1,").size(), 1u);
}

// An entry with a line in each language.
std::string Subtitle(const std::string& time, const std::string& line) {
    // The time is pasted in as raw JSON, so a caller can pass a number such as 1e300 or, with its
    // own quotes, a text such as "2". The line is the same in the five languages, which leaves the
    // time as the part that varies.
    return R"({"time": )" + time + R"(, "text": {"en": ")" + line + R"(", "pt": ")" + line +
           R"(", "es": ")" + line + R"(", "fr": ")" + line + R"(", "it": ")" + line + R"("}})";
}

TEST_F(SharedPlaybackRulesTest, ASubtitleTheCheckRefusesIsSkippedWithTheSameWordsNamingTheFile) {
    // In the second case 1e300 and -3e9 are out of range and "d" repeats the time 1 already taken
    // by "a", so "a" and "e" remain. The empty text is in both sets because the box is blank until
    // the first subtitle at 1 second.
    const struct {
        std::string json;
        std::set<std::string> shown;
    } cases[] = {
        // Wrong types.
        {R"({"subtitles": [)" + Subtitle("1", "a") + ", " + Subtitle("\"2\"", "b") +
             R"(, 7, {"time": 3, "text": "c"}, {"time": 4, "text": {"en": 4}}]})",
         {"", "a"}},
        // Huge and repeated times.
        {R"({"subtitles": [)" + Subtitle("1", "a") + ", " + Subtitle("1e300", "b") + ", " +
             Subtitle("-3e9", "c") + ", " + Subtitle("1", "d") + ", " + Subtitle("2", "e") + "]}",
         {"", "a", "e"}},
    };
    const std::string file = "Subtitles/Tour.json";
    // The runner gets its JSON directly and reads no file here. This name is what its warnings
    // carry, so it has to equal the name given to the check.
    runner.source = file;
    for (const auto& c : cases) {
        log().Clear();
        const std::vector<std::string> expected = CheckLines(file, c.json);
        EXPECT_FALSE(expected.empty()) << c.json;

        runner.jsonText = c.json;
        runner.SwitchSubsOn();
        // Four seconds run past the kept times, 1 and 2, and past 3, where the refused "c" would
        // have appeared.
        EXPECT_EQ(Shown(4), c.shown) << c.json;
        runner.SwitchSubsOff();
        EXPECT_EQ(LogLines(log(), LogLevel::Warning), expected) << c.json;

        // The importer (the timeline's subtitle clip) leaves out the same entries.
        std::vector<SubtitleList::Problem> problems;
        // The importer hands its problems back in a list instead of logging them. They are turned
        // into lines with the same file name before being compared with the check's.
        const Subtitles lines = JSONImporter::ImportSubtitles(c.json, prefs_, &problems);
        std::vector<std::string> said;
        for (const auto& p : problems) {
            said.push_back(SubtitleList::Line(file, p));
        }
        EXPECT_EQ(said, expected) << c.json;
        // The set starts with the empty text to match c.shown, which counts the blank box before
        // the first subtitle. The importer's own lines have no such entry.
        std::set<std::string> kept = {""};
        for (const auto& [time, line] : lines.textLines) {
            kept.insert(line);
        }
        EXPECT_EQ(kept, c.shown) << c.json;
    }
    // No list at all: refused whole by both.
    log().Clear();
    runner.jsonText = R"({"subtitles": {"time": 1}})";
    runner.SwitchSubsOn();
    StepFrames(2);
    EXPECT_EQ(CheckLines(file, runner.jsonText),
              (std::vector<std::string>{file + ": \"subtitles\" is not a list"}));
    ASSERT_EQ(LogLines(log(), LogLevel::Error).size(), 1u);
    // The app's error has words of its own before the file name, which it closes with a bracket,
    // so the test looks for the shared ending and not for the whole message.
    EXPECT_NE(LogLines(log(), LogLevel::Error)[0].find(file + "): \"subtitles\" is not a list"),
              std::string::npos);
    // With no list to pick good entries from, the importer throws, whereas single bad entries are
    // reported and left out.
    EXPECT_THROW(JSONImporter::ImportSubtitles(runner.jsonText, prefs_), PlatformError);
}

TEST(SharedRulesTest, AStoryTheCheckRefusesTheStoriesListLeavesOutInTheSameWords) {
    // The shipped catalogue's first story, broken one way at a time.
    const std::string shipped = ReadWholeFile(WF_SOURCE_DIR "/content/Catalogue/stories.json");
    const Json stories = ParseJson(shipped, "the catalogue");
    // The first story is the one broken below and the others must survive, so at least two are
    // needed for the comparison to mean anything.
    ASSERT_TRUE(stories.is_array() && stories.size() >= 2);
    const Json first = stories[0];
    std::vector<std::string> rest;
    for (size_t i = 1; i < stories.size(); ++i) {
        rest.push_back(stories[i]["StoryId"].get<std::string>());
    }
    // Each change is made to a copy, so the cases don't build on one another and each has one
    // fault.
    auto broken = [&](const std::function<void(Json&)>& change) {
        Json story = first;
        change(story);
        return story;
    };
    const Json cases[] = {
        broken([](Json& s) { s.erase("StoryId"); }),
        broken([](Json& s) { s["StoryId"] = 12; }),
        broken([](Json& s) { s["StoryId"] = "../x"; }),
        broken([](Json& s) { s["City"] = Json::array(); }),
        broken([](Json& s) { s["StoryName"]["pt"] = ""; }),
        broken([](Json& s) { s["Description"] = "text"; }),
        broken([](Json& s) { s.erase("CharacterName"); }),
        broken([](Json& s) { s["StoryName"]["de"] = 5; }),
        broken([](Json& s) { s["Description"]["en"] = Json::object(); }),
        Json(7),
    };
    const std::string file = "Catalogue/stories.json";
    for (const Json& story : cases) {
        // The broken story first, then the rest of the catalogue, which the check takes.
        Json catalogue = stories;
        // Inserting in front and then erasing the second element replaces the first story. begin()
        // is asked for again because an insertion can invalidate iterators.
        catalogue.insert(catalogue.begin(), story);
        catalogue.erase(catalogue.begin() + 1);
        const std::string text = catalogue.dump();
        const std::vector<std::string> check = CheckLines(file, text);
        ASSERT_FALSE(check.empty()) << story.dump();

        std::vector<StoryRule::Problem> refused;
        const auto kept = JSONImporter::ImportKeptStories(text, refused);
        std::vector<std::string> app;
        for (const auto& p : refused) {
            app.push_back(StoryRule::Line(file, p));
        }
        EXPECT_EQ(app, check) << story.dump();
        // Only the broken story is left out.
        std::vector<std::string> keptIds;
        for (const auto& s : kept) {
            keptIds.push_back(s->StoryId);
        }
        // The order is compared too: the kept stories must follow one another as in the catalogue.
        EXPECT_EQ(keptIds, rest) << story.dump();
    }
}

// The check goes on and lists the problems it finds, while the parser throws at one. The thrown
// message must therefore equal the first of the check's lines, which ties both to the same order
// of tests.
TEST(SharedRulesTest, ACharacterFileTheCheckRefusesTheStorySceneRefusesWithItsFirstLine) {
    const std::string file = "Characters/LIS.json";
    const char* const cases[] = {
        R"({"id": "LIS", "name": {"en": "L", "pt": "L", "es": "L", "fr": "L", "it": "L"},
            "figure": {"body": "#D9453A", "head": "#F2D3B8", "height": 99},
            "narration": {"en": "Narration/LIS_en.ogg", "pt": "Narration/LIS_pt.ogg",
                          "es": "Narration/LIS_es.ogg", "fr": "Narration/LIS_fr.ogg"},
            "sentences": "SubsLib/LIS.json"})",
        R"({"id": 5})",
        R"({"id": "../LIS", "figure": []})",
    };
    for (const char* json : cases) {
        const std::vector<std::string> check = CheckLines(file, json);
        ASSERT_FALSE(check.empty()) << json;
        try {
            CharacterFile::Parse(json, file);
            // Reached when Parse returns normally, so a file that is wrongly taken fails the test
            // and doesn't slip past the catch.
            ADD_FAILURE() << "taken: " << json;
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.what(), check.front()) << json;
        }
    }
}

}  // namespace
}  // namespace wf::host
