/*
 * Runs subtitle clips on a TimelinePlayer and checks the text they leave in a label. The fixture
 * makes the label and sets the language; MakePlayer wraps a JSON list in a SubtitleAsset, puts it
 * in a timeline of one clip and returns a player that waits for Play. The tests then move time on
 * with StepFrames, StepSeconds or RunTo, and read the label or the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/TimelinePlayer.h"
#include "playback/SubtitleAsset.h"
#include "playback/SubtitleBehaviour.h"
#include "tests/playback/PlaybackFixture.h"

namespace wf {
namespace {

using test::PlaybackFixture;

// The "-" lines have to be there: an entry that lacks one of the five languages is left out of the
// list.
constexpr const char* kLines = R"({"subtitles": [
    {"time": 0, "text": {"en": "first", "pt": "primeiro", "es": "-", "fr": "-", "it": "-"}},
    {"time": 2.5, "text": {"en": "second", "pt": "segundo", "es": "-", "fr": "-", "it": "-"}},
    {"time": 4, "text": {"en": "third", "pt": "terceiro", "es": "-", "fr": "-", "it": "-"}}]})";

// A list of one entry with the same line in every language.
std::string OneLine(const std::string& time, const std::string& line) {
    return R"({"subtitles": [{"time": )" + time + R"(, "text": {"en": ")" + line + R"(", "pt": ")" +
           line + R"(", "es": ")" + line + R"(", "fr": ")" + line + R"(", "it": ")" + line +
           R"("}}]})";
}

// The label starts as "earlier", a text that no list here contains, so a test can tell a label
// that was never written from one that was.
class SubtitleTrackTest : public PlaybackFixture {
  protected:
    SubtitleTrackTest() : label(MakeLabel("Subtitle", "earlier")) {
        prefs_.SetString("Language", "en");
    }

    // A timeline with one subtitle clip of 20 seconds starting at `clipStart`.
    TimelinePlayer& MakePlayer(const std::string& json, double clipStart = 0.0,
                               const std::string& exposed = "Subtitle") {
        auto asset = std::make_shared<SubtitleAsset>();
        asset->uiText.exposedName = exposed;
        asset->subtitlesId = json;
        // The source is the name that log messages put before a problem with the list.
        asset->source = "Subtitles/Welcome.json";
        auto timeline = std::make_shared<TimelineAsset>();
        timeline->tracks.push_back({"Subtitles", "", {{"lines", clipStart, 20.0, asset}}});
        auto& player = MakeObject("Director").AddComponent<TimelinePlayer>();
        player.timeline = timeline;
        // The player must not run by itself: the frame below only lets it start up, and the test's
        // own Play sets the zero point for the times it steps through.
        player.playOnStart = false;
        StepFrames(1);
        return player;
    }

    // Sets the timeline's time as the next frame would reach it, without a seek.
    void RunTo(TimelinePlayer& player, double time) {
        // The step is negative when the target lies behind the current time: from 4.5 to 1.0 it is
        // -3.5.
        const double dt = time - player.Time();
        player.AdvanceFrame(dt);
    }

    TextLabel& label;
};

TEST_F(SubtitleTrackTest, TheLatestLineNotAfterTheTimeIsShown) {
    auto& player = MakePlayer(kLines);
    player.Play();
    StepFrames(1);
    EXPECT_EQ(label.text, "first");
    // A line is due at exactly its own time, so 2.5 already gives "second". The last line has no
    // successor and stays, here up to 10 s of the 20 s clip.
    const std::vector<std::pair<double, std::string>> steps = {
        {2.4, "first"}, {2.5, "second"}, {3.9, "second"}, {4.0, "third"}, {10.0, "third"}};
    for (const auto& [time, text] : steps) {
        RunTo(player, time);
        EXPECT_EQ(label.text, text) << "t = " << time;
    }
}

TEST_F(SubtitleTrackTest, GoingBackNeedsASeekToLookBack) {
    auto& player = MakePlayer(kLines);
    player.Play();
    StepFrames(1);
    RunTo(player, 4.5);
    EXPECT_EQ(label.text, "third");
    RunTo(player, 1.0);  // back in time, no seek flag
    EXPECT_EQ(label.text, "third");
    // Only the seek makes the clip look at earlier lines again; the frame after it then finds the
    // line of time 0.
    player.Seek(1.0);
    StepFrames(1);
    EXPECT_EQ(label.text, "first");
}

TEST_F(SubtitleTrackTest, ALoopStartsTheSearchAgain) {
    // Built by hand because MakePlayer fixes the clip at 20 s and switches playOnStart off. Here
    // the clip lasts 5 s and the player starts without a call to Play.
    auto asset = std::make_shared<SubtitleAsset>();
    asset->uiText.exposedName = "Subtitle";
    asset->subtitlesId = kLines;
    auto timeline = std::make_shared<TimelineAsset>();
    timeline->tracks.push_back({"Subtitles", "", {{"lines", 0.0, 5.0, asset}}});
    auto& player = MakeObject("Director").AddComponent<TimelinePlayer>();
    player.timeline = timeline;
    player.wrapMode = TimelinePlayer::WrapMode::Loop;
    StepSeconds(4.5);
    EXPECT_EQ(label.text, "third");
    // 4.5 s and 1.0 s make 5.5 s, which is about 0.5 s into the second round, where "first" is due
    // again.
    StepSeconds(1.0);  // wraps round past 5 s
    EXPECT_LT(player.Time(), 1.0);
    EXPECT_EQ(label.text, "first");
}

TEST_F(SubtitleTrackTest, BeforeTheFirstLineTheLabelKeepsItsText) {
    auto& player = MakePlayer(OneLine("1.0", "late"));
    player.Play();
    StepSeconds(0.5);
    EXPECT_EQ(label.text, "earlier");
    StepSeconds(0.6);
    EXPECT_EQ(label.text, "late");
}

TEST_F(SubtitleTrackTest, LanguageAndUnsetList) {
    prefs_.SetString("Language", "pt");
    auto& player = MakePlayer(kLines);
    player.Play();
    StepSeconds(3);
    EXPECT_EQ(label.text, "segundo");
    // Both players write to the same label, so the first is stopped before the second is watched.
    player.Stop();

    auto& unset = MakePlayer("", 1.0);
    unset.Play();
    StepSeconds(0.5);
    EXPECT_EQ(label.text, "segundo");  // the clip has not begun
    // The clip starts at 1.0 s and the time is now about 1.1 s. A clip with no list text shows the
    // fixed notice instead of failing.
    StepSeconds(0.6);
    EXPECT_EQ(label.text, SubtitleAsset::kNoSubtitle);
    EXPECT_EQ(std::string(SubtitleAsset::kNoSubtitle), "<debug: no subtitle available>");
}

TEST_F(SubtitleTrackTest, AListThatCannotBeImportedBuildsNoInstance) {
    auto& player = MakePlayer(R"({"lines": []})");
    player.Play();
    EXPECT_EQ(player.InstanceOf(0, 0), nullptr);
    EXPECT_TRUE(log().Contains(LogLevel::Error,
                               "The subtitle clip of the timeline on \"Director\": "
                               "Subtitles/Welcome.json: \"subtitles\" is not a list"));
    StepSeconds(2);
    EXPECT_EQ(label.text, "earlier");
}

TEST_F(SubtitleTrackTest, AnEntryTheRuleRefusesIsLeftOutWithAWarning) {
    // The first entry has only a "pt" line. At 1.5 s its time has passed and the label is still
    // untouched; at 2.5 s the complete second entry shows.
    auto& player = MakePlayer(R"({"subtitles": [{"time": 1, "text": {"pt": "só"}}, {"time": 2,
        "text": {"en": "two", "pt": "dois", "es": "dos", "fr": "deux", "it": "due"}}]})");
    player.Play();
    ASSERT_NE(player.InstanceOf(0, 0), nullptr);
    EXPECT_TRUE(log().Contains(LogLevel::Warning,
                               "Subtitles/Welcome.json: subtitle 1: \"text\" has no \"en\" line"));
    StepSeconds(1.5);
    EXPECT_EQ(label.text, "earlier");
    StepSeconds(1);
    EXPECT_EQ(label.text, "two");
}

TEST_F(SubtitleTrackTest, AnUnresolvedLabelFailsEveryFrameALineIsDue) {
    auto& player = MakePlayer(OneLine("1", "x"), 0.0, "Nowhere");
    player.Play();
    StepSeconds(0.9);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
    StepSeconds(0.2);
    StepFrames(10);
    // The failure does not stop the player: it is logged again on each frame while the line is
    // due. Ten frames are stepped past 1 s, and the bound of 9 leaves room for rounding of the
    // frame times.
    EXPECT_GE(log().Messages(LogLevel::Error).size(), 9u);
}

}  // namespace
}  // namespace wf
