/*
 * Drives a CharactersManager through its public calls and checks what reaches its audio sources,
 * models, subtitle box and log. A test normally picks a character by name with SetCharacter, then
 * calls Play, Talk or StartSubs, which act on the entry of that name. Sound goes to a silent
 * device and sentences come from JSON files written into the cache folder, so the tests control
 * both. Game time moves only when a test steps frames, so checks on timing, removal or the end of
 * a clip come after StepFrames, StepSeconds or Watch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/LipSync.h"
#include "playback/CharactersManager.h"
#include "tests/playback/PlaybackFixture.h"

namespace wf {
namespace {

using test::PlaybackFixture;

// Starts a test with LIS at index 0 and ROM at index 1 of manager.characters; an entry the test
// adds itself gets index 2.
class CharactersManagerTest : public PlaybackFixture {
  protected:
    CharactersManagerTest()
        : audioLanguage(MakeDropdown("AudioLanguage", 0)),
          subsLanguage(MakeDropdown("SubsLanguage", 0)),
          box(MakeLabel("Subtitles", "earlier")),
          managerObject(MakeObject("Manager")),
          manager(managerObject.AddComponent<CharactersManager>()) {
        manager.audioLanguage = audioLanguage;
        manager.subsLanguage = subsLanguage;
        manager.textMBox = box.Owner();
        // Hidden and already holding "earlier", so a test can tell apart a call that shows the box
        // and one that writes to it.
        box.Owner().Hide();
        AddCharacter("LIS");
        AddCharacter("ROM");
        StepFrames(1);
    }

    // Appends a character whose four clips have distinct names, so a test can tell by name which
    // one was played. The returned reference points into manager.characters: change the entry
    // through it before adding another, since growing the list may move the entries.
    Characters& AddCharacter(const std::string& name) {
        SceneObject& model = MakeObject(name + "Model");
        model.Hide();
        auto& animator = model.AddComponent<Animator>();
        // These transitions make the two talking triggers visible as animator states. A trigger
        // without one, such as "wave", is recorded as fired but leaves the state as it was.
        animator.AddTransition("", "isTalking", "Talking");
        animator.AddTransition("", "stopTalking", "Idle");
        Characters entry;
        entry.name = name;
        entry.introClip = MakeClip(name + "_intro", 10);
        entry.story1Clip = MakeClip(name + "_story1", 10);
        entry.story2Clip = MakeClip(name + "_story2", 10);
        entry.story3Clip = MakeClip(name + "_story3", 10);
        entry.model = model;
        manager.characters.push_back(entry);
        return manager.characters.back();
    }

    // Lists the audio sources still attached to the manager object, in component order. Sources
    // already marked destroyed are passed over, and so are components of other types.
    std::vector<AudioSource*> Sources() const {
        std::vector<AudioSource*> out;
        for (const auto& c : managerObject.Components()) {
            if (auto* s = dynamic_cast<AudioSource*>(c.get()); s != nullptr && !s->Destroyed()) {
                out.push_back(s);
            }
        }
        return out;
    }

    void WriteSentences(const std::string& character, const std::string& json) {
        WriteCacheFile("SubsLib/" + character + ".json", json);
    }

    // The order matters: these references are initialised in the order declared here, and manager
    // is made from managerObject, which must come before it.
    Dropdown& audioLanguage;
    Dropdown& subsLanguage;
    TextLabel& box;
    SceneObject& managerObject;
    CharactersManager& manager;
};

// Slots 0 to 3 choose the intro and the three stories; 5 and -1 have no clip of their own and give
// the intro.
TEST_F(CharactersManagerTest, PlayChoosesTheClipByAudioLanguageSlot) {
    const std::vector<std::pair<int, std::string>> cases = {{0, "LIS_intro"},  {1, "LIS_story1"},
                                                            {2, "LIS_story2"}, {3, "LIS_story3"},
                                                            {5, "LIS_intro"},  {-1, "LIS_intro"}};
    manager.SetCharacter("LIS");
    for (const auto& [slot, clip] : cases) {
        audioLanguage.SetSelectedIndex(slot);
        manager.Play();
        ASSERT_TRUE(manager.characters[0].source) << slot;
        EXPECT_EQ(manager.characters[0].source->clip->name, clip) << "slot " << slot;
        EXPECT_TRUE(manager.characters[0].source->IsPlaying());
        manager.Stop();
        StepFrames(1);
    }
    // Each round paired its Play with a Stop and a frame, so no source may be left over from the
    // six rounds.
    EXPECT_TRUE(Sources().empty());
}

// A character entry remembers one source. The second Play puts its new source there, so the first
// is no longer reachable through the entry: Stop removes the second, and the first plays on.
TEST_F(CharactersManagerTest, SecondPlayKeepsTheFirstSourceAndStopRemovesOnlyTheNewest) {
    manager.SetCharacter("ROM");
    manager.Play();
    AudioSource* first = manager.characters[1].source.Get();
    StepFrames(3);
    manager.Play();
    AudioSource* second = manager.characters[1].source.Get();
    ASSERT_NE(first, second);
    EXPECT_EQ(audio_.PlayingClips(), (std::vector<std::string>{"ROM_intro", "ROM_intro"}));

    manager.Stop();
    StepFrames(1);
    EXPECT_EQ(Sources(), (std::vector<AudioSource*>{first}));
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_FALSE(manager.characters[1].source);
    // The first plays to its end and stays attached.
    StepSeconds(10.5);
    // The clip lasts 10 seconds and the first source has had four frames and 10.5 seconds to play
    // it.
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_EQ(Sources(), (std::vector<AudioSource*>{first}));
    EXPECT_TRUE(audio_.PlayingClips().empty());
}

TEST_F(CharactersManagerTest, EveryOperationActsOnTheFirstEntryOfADuplicatedName) {
    // Same name as entry 0 but another intro clip and model. The checks on indexes 0 and 2 show
    // that the source, the shown model and the animator all come from the first match.
    Characters& duplicate = AddCharacter("LIS");
    duplicate.introClip = MakeClip("other", 1);
    manager.SetCharacter("LIS");
    manager.Play();
    manager.Talk();
    EXPECT_TRUE(manager.characters[0].source);
    EXPECT_FALSE(manager.characters[2].source);
    EXPECT_TRUE(manager.characters[0].model->ShownSelf());
    EXPECT_FALSE(manager.characters[2].model->ShownSelf());
    EXPECT_EQ(manager.StartAnim(), manager.characters[0].model->GetComponent<Animator>());
}

TEST_F(CharactersManagerTest, TalkShowsTheModelAndTriggersAreFiredOnItsAnimator) {
    manager.SetCharacter("LIS");
    SceneObject& model = *manager.characters[0].model;
    auto& animator = model.RequireComponent<Animator>();

    manager.Talk();
    EXPECT_TRUE(model.ShownSelf());
    // The state is checked without stepping a frame, so the trigger has to take effect within Talk
    // itself.
    EXPECT_EQ(animator.CurrentState(), "Talking");
    manager.SetDesactive();
    // The model is hidden at this point, yet the trigger must still reach its animator, as the
    // list of fired names shows.
    manager.StopTalk();  // leaves the visibility alone
    EXPECT_FALSE(model.ShownSelf());
    manager.SetActive();
    manager.SetState("wave");
    EXPECT_TRUE(model.ShownSelf());

    std::vector<std::string> fired;
    for (const auto& f : animator.Fired()) {
        fired.push_back(f.name);
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"isTalking", "stopTalking", "wave"}));
    EXPECT_EQ(animator.CurrentState(), "Idle");
    EXPECT_EQ(manager.StartAnim(), &animator);
}

TEST_F(CharactersManagerTest, FailuresChangeNothingAndAreLoggedAsErrors) {
    // No character chosen yet.
    engine().Guard([&] { manager.Play(); });
    EXPECT_TRUE(Sources().empty());
    manager.SetCharacter("Nobody");
    engine().Guard([&] { manager.Talk(); });
    EXPECT_TRUE(
        log().Contains(LogLevel::Error,
                       "The characters manager on \"Manager\" has no character named \"Nobody\""));

    // Stop before any Play.
    manager.SetCharacter("LIS");
    // Baseline for the counts below, taken after the two failures above have logged their own
    // errors.
    const size_t errors = log().Messages(LogLevel::Error).size();
    engine().Guard([&] { manager.Stop(); });
    EXPECT_EQ(log().Messages(LogLevel::Error).size(), errors + 1);

    // A model without an animator: Talk has shown it by the time it fails.
    manager.characters[0].model->GetComponent<Animator>()->Destroy();
    // Lets the destroyed animator go before Talk looks for it.
    StepFrames(1);
    engine().Guard([&] { manager.Talk(); });
    EXPECT_TRUE(manager.characters[0].model->ShownSelf());
    EXPECT_EQ(manager.StartAnim(), nullptr);

    engine().Guard([&] { manager.StopLipSync(); });
    // Stop, Talk and StopLipSync, which has no lip sync set here, add one error each: 1 + 1 + 1 =
    // 3. StartAnim only returns null and adds none.
    EXPECT_EQ(log().Messages(LogLevel::Error).size(), errors + 3);
}

TEST_F(CharactersManagerTest, StopLipSyncSilencesTheNarrationItFollows) {
    auto& lipSync = managerObject.AddComponent<LipSync>();
    // Play attaches its source to the manager object, so this is the object the lip sync has to
    // follow for StopLipSync to reach the narration.
    lipSync.sourceObject = managerObject;
    manager.lipSync = lipSync;
    manager.SetCharacter("LIS");
    manager.Play();
    StepFrames(2);
    manager.StopLipSync();
    // The source is silenced, not removed: the entry still holds it, unlike after Stop.
    EXPECT_FALSE(manager.characters[0].source->IsPlaying());
    EXPECT_TRUE(audio_.PlayingClips().empty());
}

TEST_F(CharactersManagerTest, SentencesArePacedByWholeSecondsAndTheLastOneStays) {
    WriteSentences("LIS",
                   R"({"English": {"sentence": ["one", "two", "three"], "time": [3, 2.9, 0]}})");
    manager.SetCharacter("LIS");
    const double start = Now();
    manager.StartSubs();
    EXPECT_TRUE(box.Owner().ShownSelf());
    EXPECT_EQ(box.text, "one");
    // "one" is already in the box when Watch begins, so only the two later sentences count as
    // changes.
    const auto changes = Watch(box, 8, start);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].text, "two");
    EXPECT_NEAR(changes[0].at, 3.0, kFrame);
    EXPECT_EQ(changes[1].text, "three");
    EXPECT_NEAR(changes[1].at, 5.0, kFrame);
    EXPECT_EQ(box.text, "three");
    EXPECT_EQ(manager.RunningSentenceSequences(), 0u);
}

// The language is taken when StartSubs is called. Of the six Portuguese sentences only "pt0" and
// "pt4" have both text and a usable time; the skipped ones take up no time, so "pt4" follows as
// soon as the 2 seconds of "pt0" are over.
TEST_F(CharactersManagerTest, LanguageIsReadOnceAndUnplayableSentencesAreSkippedWithAWarning) {
    WriteSentences("ROM", R"({
        "English": {"sentence": ["en0", "en1"], "time": [1, 1]},
        "Portuguese": {"sentence": ["pt0", 7, "pt2", "pt3", "pt4", "pt5"],
                       "time": [2, 1, -1, 3e9, 1]}})");
    manager.SetCharacter("ROM");
    subsLanguage.SetSelectedIndex(1);
    const double start = Now();
    manager.StartSubs();
    subsLanguage.SetSelectedIndex(0);  // no effect on the running sequence
    EXPECT_EQ(box.text, "pt0");
    const auto changes = Watch(box, 4, start);
    // Only the sentences with text and a time are shown.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].text, "pt4");
    EXPECT_NEAR(changes[0].at, 2.0, kFrame);
    const std::string file = files_.CachePath() + "/SubsLib/ROM.json: Portuguese: ";
    // The numbers in the messages count from 1: sentence 2 is the 7 at index 1, and time 4 is the
    // 3e9 at index 3.
    EXPECT_EQ(log().Messages(LogLevel::Warning),
              (std::vector<std::string>{file + "sentence 2 is not text",
                                        file + "time 3 is not a number of seconds",
                                        file + "time 4 is more than 2147483647 seconds",
                                        file + "has 6 sentences but 5 times"}));
}

TEST_F(CharactersManagerTest, StopSubsHidesEmptiesAndEndsEveryRun) {
    WriteSentences(
        "LIS", R"({"English": {"sentence": ["a", "b", "c", "d", "e"], "time": [1, 1, 1, 1, 1]}})");
    manager.SetCharacter("LIS");
    manager.StartSubs();
    StepSeconds(0.5);
    manager.StartSubs();  // a second run writes into the same box
    // Starting again does not end the earlier run, so StopSubs has two to end. Each needs 5
    // seconds, and both are still under way when it is called 1.7 seconds after the first start.
    EXPECT_EQ(manager.RunningSentenceSequences(), 2u);
    StepSeconds(1.2);
    manager.StopSubs();
    EXPECT_FALSE(box.Owner().ShownSelf());
    EXPECT_EQ(box.text, "");
    EXPECT_EQ(manager.RunningSentenceSequences(), 0u);
    // Long enough for either run to have written its remaining sentences, had it survived.
    StepSeconds(5);
    EXPECT_EQ(box.text, "");
}

TEST_F(CharactersManagerTest, SentenceFileProblems) {
    manager.SetCharacter("LIS");
    // Missing file: the box is not shown and nothing starts.
    engine().Guard([&] { manager.StartSubs(); });
    EXPECT_FALSE(box.Owner().ShownSelf());
    EXPECT_EQ(manager.RunningSentenceSequences(), 0u);
    EXPECT_EQ(log().Messages(LogLevel::Error).size(), 1u);

    // Not an object: shown, keeps the earlier text, and the run fails.
    WriteSentences("LIS", "[1, 2]");
    manager.StartSubs();
    EXPECT_TRUE(box.Owner().ShownSelf());
    EXPECT_EQ(box.text, "earlier");
    EXPECT_EQ(log().Messages(LogLevel::Error).size(), 2u);

    // Nested past any sentence file (it took the stack), or with a number beyond a double
    // (it aborted): each fails the run alone with an error naming the character.
    WriteSentences("LIS", "{\"English\":" + std::string(50000, '[') + std::string(50000, ']') +
                              ",\"French\":{}}");
    manager.StartSubs();
    // 1e400 is valid JSON but beyond the largest double, about 1.8e308.
    WriteSentences("LIS", R"({"English": {"sentence": ["a"], "time": [1e400]}})");
    manager.StartSubs();
    // The first two errors come from the missing file and the array; indexes 2 and 3 belong to the
    // nested file and the huge number.
    const auto errors = log().Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[2].find("nested deeper than 64 levels"), std::string::npos) << errors[2];
    EXPECT_NE(errors[3].find("holds a number out of range"), std::string::npos) << errors[3];
    EXPECT_NE(errors[3].find("SubsLib/LIS.json"), std::string::npos) << errors[3];
    EXPECT_EQ(box.text, "earlier");

    // The chosen language is missing: the box keeps its text.
    WriteSentences("LIS", R"({"English": {"sentence": ["hello"], "time": [1]}})");
    subsLanguage.SetSelectedIndex(4);
    manager.StartSubs();
    EXPECT_EQ(box.text, "earlier");

    // An index past the six languages shows the first English sentence and logs "Default".
    subsLanguage.SetSelectedIndex(6);
    manager.StartSubs();
    EXPECT_EQ(box.text, "hello");
    EXPECT_TRUE(log().Contains(LogLevel::Info, "Default"));
}

TEST_F(CharactersManagerTest, NamesThatWouldLeaveTheSentenceFolderStartNothing) {
    // From SubsLib, "../secret" would lead to this file. Because it exists and is readable,
    // following the name would show "leaked" instead of merely failing as a missing file.
    WriteCacheFile("secret.json", R"({"English": {"sentence": ["leaked"]}})");
    const std::vector<std::string> names = {"../secret", "..", "a/b", "a\\b",
                                            std::string("LIS\0x", 5)};
    for (const auto& name : names) {
        manager.SetCharacter(name);
        manager.StartSubs();
        EXPECT_FALSE(box.Owner().ShownSelf()) << name;
        EXPECT_EQ(box.text, "earlier") << name;
    }
    // One error for each name, logged without a guard around StartSubs.
    EXPECT_EQ(log().Messages(LogLevel::Error).size(), names.size());
    EXPECT_EQ(manager.RunningSentenceSequences(), 0u);
}

}  // namespace
}  // namespace wf
