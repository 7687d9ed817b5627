#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/SubScript.h"
#include "tests/playback/PlaybackFixture.h"

namespace wf {
namespace {

using test::PlaybackFixture;

// An entry with a line in each language: "es" as given, the others made from "en".
std::string Entry(double time, const std::string& en, const std::string& es = "") {
    // The texts are pasted in unescaped, so they must hold no quotes or backslashes.
    // std::to_string writes the time with six decimals, 1.5 as 1.500000, which JSON reads back as
    // the same number.
    return R"({"time": )" + std::to_string(time) + R"(, "text": {"en": ")" + en + R"(", "es": ")" +
           (es.empty() ? en + "-es" : es) + R"(", "pt": ")" + en + R"(-pt", "fr": ")" + en +
           R"(-fr", "it": ")" + en + R"(-it"}})";
}

// Wraps the entries as the "subtitles" list, with a comma before each one but the first, as JSON
// allows none at the end.
std::string List(const std::vector<std::string>& entries) {
    std::string out = R"({"subtitles": [)";
    for (size_t i = 0; i < entries.size(); ++i) {
        out += (i ? ", " : "") + entries[i];
    }
    return out + "]}";
}

class SubScriptTest : public PlaybackFixture {
  protected:
    SubScriptTest()
        : language(MakeDropdown("SubsLanguage", 0)),
          box(MakeLabel("Box", "before")),
          runner(MakeObject("Runner").AddComponent<SubScript>()) {
        // The box starts hidden with the text "before", so showing it and writing to it can be
        // checked apart.
        runner.textMBox = box.Owner();
        runner.subsLanguage = language;
        box.Owner().Hide();
        StepFrames(1);
    }

    Dropdown& language;
    TextLabel& box;
    SubScript& runner;
};

TEST_F(SubScriptTest, LinesShowAtTheirTimesAndTheClosingEntryEndsTheRun) {
    runner.jsonText = List({Entry(2, "zero"), Entry(5, "one"), Entry(9, "two")});
    const double start = Now();
    runner.SwitchSubsOn();
    EXPECT_TRUE(box.Owner().ShownSelf());
    const auto changes = Watch(box, 10, start);
    // Three lines and the final emptying make four changes.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].text, "zero");
    EXPECT_NEAR(changes[0].at, 2.0, kFrame);
    EXPECT_EQ(changes[1].text, "one");
    EXPECT_NEAR(changes[1].at, 5.0, kFrame);
    EXPECT_EQ(changes[2].text, "two");
    EXPECT_NEAR(changes[2].at, 9.0, kFrame);
    // The last line stays one frame, then the box is emptied and hidden.
    EXPECT_EQ(changes[3].text, "");
    EXPECT_NEAR(changes[3].at - changes[2].at, kFrame, 1e-6);
    EXPECT_FALSE(box.Owner().ShownSelf());
    EXPECT_EQ(runner.NextLine(), 0);
    // Only the last four messages matter here. With three entries their numbers are 4 and 3; a run
    // over an empty list ends with 1 and 0.
    const auto info = log().Messages(LogLevel::Info);
    const std::vector<std::string> tail(info.end() - 4, info.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"4dentro", "3", "4fora", "saiu"}));
}

TEST_F(SubScriptTest, TimesAreWholeSecondsAndNonGrowingTimesFollowNextFrame) {
    // Cut to whole seconds the times are 1, 3, 3 and 2, which gives one wait that is zero and one
    // that is negative.
    runner.jsonText = List({Entry(1.5, "a"), Entry(3.2, "b"), Entry(3.9, "c"), Entry(2, "d")});
    const double start = Now();
    runner.SwitchSubsOn();
    EXPECT_EQ(runner.LastWait(), 1);
    const auto changes = Watch(box, 4, start);
    // At least four, because the emptying after "d" is a change too.
    ASSERT_GE(changes.size(), 4u);
    EXPECT_NEAR(changes[0].at, 1.0, kFrame);
    EXPECT_NEAR(changes[1].at, 3.0, kFrame);  // waited 3 - 1 = 2
    EXPECT_EQ(changes[2].text, "c");          // 3 - 3 = 0: next frame
    EXPECT_NEAR(changes[2].at - changes[1].at, kFrame, 1e-6);
    EXPECT_EQ(changes[3].text, "d");  // 2 - 3 < 0: next frame
    EXPECT_NEAR(changes[3].at - changes[2].at, kFrame, 1e-6);
}

TEST_F(SubScriptTest, LanguageIsReadForEveryLine) {
    runner.jsonText = List({Entry(1, "one", "uno"), Entry(2, "two", "dos"), Entry(3, "end")});
    // Index 2 picks the "es" line and index 0 the "en" line. The switch at 1.5 seconds comes
    // before the second line is due at 2, so that line is already in the new language.
    language.SetSelectedIndex(2);
    runner.SwitchSubsOn();
    StepSeconds(1.5);
    EXPECT_EQ(box.text, "uno");
    language.SetSelectedIndex(0);
    StepSeconds(1);
    EXPECT_EQ(box.text, "two");
}

// Without a line for the chosen index the run neither advances nor ends: it waits the 1 second of
// entry 0 again and again. Six seconds hold about six such waits, and asking for five leaves room
// for frame rounding.
TEST_F(SubScriptTest, AnUnknownLanguageIndexRepeatsTheSameWait) {
    runner.jsonText = List({Entry(1, "one"), Entry(3, "two")});
    language.SetSelectedIndex(5);
    runner.SwitchSubsOn();
    StepSeconds(6);
    EXPECT_EQ(box.text, "before");
    EXPECT_EQ(runner.NextLine(), 0);
    EXPECT_GE(log().Count(LogLevel::Info, "0dentro"), 5u);
    language.SetSelectedIndex(0);
    // The wait under way lasts at most 1 more second, after which entry 0 is shown in the language
    // now chosen.
    StepSeconds(1.1);
    EXPECT_EQ(box.text, "one");
}

TEST_F(SubScriptTest, SwitchingOffKeepsTheIndexAndOnResumesWithTheFullWait) {
    runner.jsonText = List({Entry(1, "l0"), Entry(2, "l1"), Entry(3, "l2"), Entry(4, "l3"),
                            Entry(7, "l4"), Entry(8, "end")});
    runner.SwitchSubsOn();
    StepSeconds(4.5);
    EXPECT_EQ(box.text, "l3");
    EXPECT_EQ(runner.NextLine(), 4);
    runner.SwitchSubsOff();
    EXPECT_EQ(box.text, "");
    EXPECT_FALSE(box.Owner().ShownSelf());
    EXPECT_EQ(runner.NextLine(), 4);
    StepSeconds(10);
    EXPECT_EQ(box.text, "");

    const double start = Now();
    runner.SwitchSubsOn();
    const auto changes = Watch(box, 3.5, start);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes[0].text, "l4");
    EXPECT_NEAR(changes[0].at, 3.0, kFrame);  // time[4] - time[3]
}

// The running state and its event follow every way a run begins and ends; a second
// switch-on while one runs starts no second run.
TEST_F(SubScriptTest, RunningStateIsToldWhenARunBeginsIsSwitchedOffOrCloses) {
    std::vector<bool> told;
    runner.onRunningChanged.Add([&told](bool running) { told.push_back(running); });
    runner.jsonText = List({Entry(1, "one"), Entry(2, "two"), Entry(3, "end")});
    // With no run to end, switching off tells the listeners nothing.
    runner.SwitchSubsOff();
    EXPECT_TRUE(told.empty()) << "nothing ran";

    runner.SwitchSubsOn();
    runner.SwitchSubsOn();
    EXPECT_TRUE(runner.Running());
    StepSeconds(1.5);
    EXPECT_EQ(box.text, "one");
    EXPECT_EQ(runner.NextLine(), 1) << "one run steps the lines";
    runner.SwitchSubsOff();
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    runner.SwitchSubsOn();
    StepSeconds(3);
    EXPECT_FALSE(runner.Running());
    EXPECT_FALSE(box.Owner().ShownSelf());
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));

    runner.jsonText = "not json";
    runner.SwitchSubsOn();
    EXPECT_FALSE(runner.Running()) << "a list that cannot be read never runs";
    // Still the four events from the two runs above: an unreadable list sends neither a start nor
    // an end.
    EXPECT_EQ(told.size(), 4u);
}

// JSON without a "subtitles" list counts as an empty one, so the run closes normally after logging
// an error. Text that is not a JSON object fails after the box is shown and before anything is
// written to it.
TEST_F(SubScriptTest, AMissingListClosesAtOnceAndBadTextFailsLeavingTheBoxShown) {
    runner.source = "Subtitles/Tour.json";
    runner.jsonText = R"({"other": 1})";
    runner.SwitchSubsOn();
    StepFrames(2);
    EXPECT_FALSE(box.Owner().ShownSelf());
    EXPECT_EQ(box.text, "");
    ASSERT_EQ(log().Messages(LogLevel::Error).size(), 1u);
    EXPECT_EQ(log().Messages(LogLevel::Error)[0],
              "The subtitle list of \"Runner\" (Subtitles/Tour.json): \"subtitles\" is not a list");
    const auto info = log().Messages(LogLevel::Info);
    EXPECT_EQ(std::vector<std::string>(info.end() - 4, info.end()),
              (std::vector<std::string>{"1dentro", "0", "1fora", "saiu"}));

    box.text = "kept";
    for (const char* bad : {"not json", "[1]"}) {
        runner.jsonText = bad;
        runner.SwitchSubsOn();
        StepFrames(1);
        EXPECT_TRUE(box.Owner().ShownSelf()) << bad;
        EXPECT_EQ(box.text, "kept") << bad;
    }
    // One error from the missing list and one from each of the two bad texts.
    EXPECT_EQ(log().Messages(LogLevel::Error).size(), 3u);
}

// A refused entry drops out of the timing as well: "three" follows "one" after 3 - 1 = 2 seconds,
// at 3 seconds from the start.
TEST_F(SubScriptTest, EntriesTheRuleRefusesAreSkippedWithAWarningNamingFileAndEntry) {
    runner.source = "Subtitles/Tour.json";
    runner.jsonText = List({Entry(1, "one"), R"({"time": 2, "text": {"en": "half"}})",
                            Entry(1e12, "far"), Entry(3, "three"), Entry(4, "end")});
    const double start = Now();
    runner.SwitchSubsOn();
    const auto changes = Watch(box, 5, start);
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[0].text, "one");
    EXPECT_EQ(changes[1].text, "three");
    EXPECT_NEAR(changes[1].at, 3.0, kFrame);
    const auto warnings = log().Messages(LogLevel::Warning);
    // The second entry has only its "en" line, so it draws a warning for each of the other four
    // languages; the time of the third adds one more, 4 + 1 = 5.
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_EQ(warnings[0], "Subtitles/Tour.json: subtitle 2: \"text\" has no \"pt\" line");
    EXPECT_EQ(warnings[4],
              "Subtitles/Tour.json: subtitle 3: time 1000000000000 is beyond 2147483647 seconds");
}

}  // namespace
}  // namespace wf
