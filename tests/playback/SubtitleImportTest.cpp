/*
 * Feeds JSON text to JSONImporter::ImportSubtitles and checks how it can end: a list sorted by
 * time in the language stored in the preferences, a list with the refused entries left out and the
 * reasons added to the problem vector, or a PlatformError when the text as a whole is no usable
 * list. Entry builds the JSON and marks the languages other than English with a suffix, so that a
 * wrong pick shows in the compared text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/FilePreferences.h"
#include "catalogue/JSONImporter.h"
#include "platform/PlatformError.h"

namespace wf {
namespace {

// An entry with a line in each of the five languages, made from `line`.
std::string Entry(const std::string& time, const std::string& line) {
    // The time is pasted in as it stands, so a caller can pass "1e300" or a string that brings its
    // own quotes. Entry("1", "one") yields "one" for en and "one-fr" for fr.
    return R"({"time": )" + time + R"(, "text": {"en": ")" + line + R"(", "pt": ")" + line +
           R"(-pt", "es": ")" + line + R"(-es", "fr": ")" + line + R"(-fr", "it": ")" + line +
           R"(-it"}})";
}

TEST(ImportSubtitles, KeepsTheCurrentLanguageSortedByTimeWithFractions) {
    MemoryPreferences prefs;
    prefs.SetString("Language", "fr");
    std::vector<SubtitleList::Problem> problems;
    const auto subs =
        JSONImporter::ImportSubtitles(R"({"subtitles": [)" + Entry("4.0", "four") + ", " +
                                          Entry("1", "one") + ", " + Entry("2.5", "two") + "]}",
                                      prefs, &problems);
    std::vector<std::pair<double, std::string>> lines(subs.textLines.begin(), subs.textLines.end());
    EXPECT_EQ(lines, (std::vector<std::pair<double, std::string>>{
                         {1.0, "one-fr"}, {2.5, "two-fr"}, {4.0, "four-fr"}}));
    EXPECT_TRUE(problems.empty());
}

TEST(ImportSubtitles, EntriesTheRuleRefusesAreLeftOutWithTheirProblems) {
    MemoryPreferences prefs;
    prefs.SetString("Language", "en");
    std::vector<SubtitleList::Problem> problems;
    // Entries are numbered from 1 and refused ones still count: the bare 7 is subtitle 6, and the
    // kept "e" is the seventh.
    const auto subs = JSONImporter::ImportSubtitles(
        R"({"subtitles": [)" + Entry("1", "a") + R"(, {"time": 2, "text": {"en": "only"}}, )" +
            Entry("1", "again") + ", " + Entry("\"3\"", "text time") + ", " +
            Entry("1e300", "far") + ", 7, " + Entry("5", "e") + "]}",
        prefs, &problems);
    std::vector<std::pair<double, std::string>> lines(subs.textLines.begin(), subs.textLines.end());
    EXPECT_EQ(lines, (std::vector<std::pair<double, std::string>>{{1.0, "a"}, {5.0, "e"}}));
    std::vector<std::string> said;
    for (const auto& p : problems) {
        said.push_back(p.entry + ": " + p.what);
    }
    // Subtitle 2 is refused although its line for the current language, en, is there: all five
    // languages are needed, and each missing one gives its own problem. Of the two entries at time
    // 1 the earlier one stays.
    EXPECT_EQ(said, (std::vector<std::string>{
                        "subtitle 2: \"text\" has no \"pt\" line",
                        "subtitle 2: \"text\" has no \"es\" line",
                        "subtitle 2: \"text\" has no \"fr\" line",
                        "subtitle 2: \"text\" has no \"it\" line",
                        "subtitle 3: time 1 is used by an earlier subtitle",
                        "subtitle 4: has no \"time\" number",
                        "subtitle 5: time 1e+300 is beyond 2147483647 seconds",
                        "subtitle 6: is not an object with \"time\" and \"text\"",
                    }));
}

TEST(ImportSubtitles, TextThatIsNoSubtitleListIsRefused) {
    struct Case {
        std::string json;
        const char* language;
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"({"subtitles": [)" + Entry("1", "a") + "]}", "", "The subtitle list has no \"\" text"},
        {R"({"subtitles": [)" + Entry("1", "a") + "]}", "de",
         "The subtitle list has no \"de\" text"},
        {R"({"lines": []})", "en", "\"subtitles\" is not a list"},
        {R"([1, 2])", "en", "\"subtitles\" is not a list"},
        {"", "en", "subtitle list"},
    };
    for (const auto& c : cases) {
        MemoryPreferences prefs;
        // A case that names no language leaves the preference unwritten, so the import runs with
        // no Language stored.
        if (*c.language != '\0') {
            prefs.SetString("Language", c.language);
        }
        try {
            JSONImporter::ImportSubtitles(c.json, prefs);
            // Without this, a call that returns normally would let the case pass unnoticed.
            ADD_FAILURE() << "no failure for " << c.json;
        } catch (const PlatformError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << e.what() << " for " << c.json;
        }
    }
}

}  // namespace
}  // namespace wf
