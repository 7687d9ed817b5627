/*
 * Checks JSONImporter::ImportSubtitles, which turns a JSON subtitle list into texts keyed by time,
 * in the one language named by the "Language" preference. Each test fills an in-memory preference
 * store before the call, because the import takes the language from it. Good input is judged by
 * the content of textLines, bad input by the message of the PlatformError it throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/FilePreferences.h"
#include "catalogue/JSONImporter.h"
#include "platform/PlatformError.h"

namespace wf {
namespace {

TEST(ImportSubtitles, KeepsTheCurrentLanguageSortedByTime) {
    MemoryPreferences prefs;
    prefs.SetString("Language", "fr");
    const auto subs = JSONImporter::ImportSubtitles(R"({"subtitles": [
        {"time": 4.0, "text": {"en": "four", "fr": "quatre"}},
        {"time": 1.0, "text": {"en": "one", "fr": "un"}},
        {"time": 2.5, "text": {"en": "two", "fr": "deux", "de": "zwei"}}]})",
                                                    prefs);
    // Copying to a vector makes the comparison cover order as well as content: entries given as
    // 4.0, 1.0, 2.5 must come out as 1.0, 2.5, 4.0.
    std::vector<std::pair<double, std::string>> lines(subs.textLines.begin(), subs.textLines.end());
    EXPECT_EQ(lines, (std::vector<std::pair<double, std::string>>{
                         {1.0, "un"}, {2.5, "deux"}, {4.0, "quatre"}}));
}

TEST(ImportSubtitles, KeepsFractionsAndReadsAMissingTimeAsZero) {
    MemoryPreferences prefs;
    prefs.SetString("Language", "en");
    const auto subs = JSONImporter::ImportSubtitles(
        R"({"subtitles": [{"text": {"en": "a"}}, {"time": 1.5, "text": {"en": "b"}}, {"time": 3.2, "text": {"en": "c"}}]})",
        prefs);
    ASSERT_EQ(subs.textLines.size(), 3u);
    EXPECT_EQ(subs.textLines.at(0.0), "a");
    EXPECT_EQ(subs.textLines.at(1.5), "b");
    EXPECT_EQ(subs.textLines.at(3.2), "c");
}

// Messages count entries from one, so the second element of the array is "Subtitle entry 2". Two
// entries with an equal time are refused, since the time is the key under which a text is kept.
TEST(ImportSubtitles, FailuresNameTheEntry) {
    struct Case {
        const char* json;
        const char* language;
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"({"subtitles": [{"time": 1, "text": {"en": "a"}}, {"time": 2, "text": {"pt": "b"}}]})",
         "en", "Subtitle entry 2 (time 2.0) has no \"en\" text"},
        {R"({"subtitles": [{"time": 1, "text": {"en": "a"}}, {"time": 1, "text": {"en": "b"}}]})",
         "en", "Subtitle entry 2 has the same time 1.0 as Subtitle entry 1"},
        {R"({"subtitles": [{"time": 1, "text": {"en": "a"}}]})", "",
         "Subtitle entry 1 (time 1.0) has no \"\" text"},
        {R"({"subtitles": [{"time": 1}]})", "en", "Subtitle entry 1: it has no \"text\""},
        {R"({"subtitles": [{"time": "1", "text": {"en": "a"}}]})", "en",
         "Subtitle entry 1: \"time\" must be a number"},
        {R"({"lines": []})", "en", "The subtitle list has no \"subtitles\" array"},
        {R"([1, 2])", "en", "The subtitle list is not a JSON object"},
        {"", "en", "subtitle list"},
    };
    for (const auto& c : cases) {
        // A new store for each case keeps one case's language from reaching the next; a case
        // without a language leaves the preference unset.
        MemoryPreferences prefs;
        if (*c.language != '\0') {
            prefs.SetString("Language", c.language);
        }
        try {
            JSONImporter::ImportSubtitles(c.json, prefs);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "no failure for " << c.json;
        } catch (const PlatformError& e) {
            // A substring is enough, so a case can pin down just the part of the message that
            // matters.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << e.what() << " for " << c.json;
        }
    }
}

}  // namespace
}  // namespace wf
