/*
 * Runs a story character's narration, model animation and subtitles, picked by the current
 * `characterName`. Audio and model calls look the character up through FindEntry and fail there if
 * the name is unknown, while StartSubs only builds a file path from the name. Play stores the
 * source it makes in the entry, where Stop finds it. StartSubs reads the sentence file and starts
 * a ShowSentences run; the ids in `sentenceRuns_` let StopSubs end the runs before it clears the
 * box.
 */
#include "playback/CharactersManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Json.h"
#include "platform/TextLabel.h"

namespace wf {

namespace {

// The language keys of the sentence file by subtitle-dropdown index.
constexpr std::array<const char*, 6> kSentenceLanguages = {"English", "Portuguese", "French",
                                                           "Spanish", "Italian",    "German"};

// The character name becomes a file name; it must not lead out of the sentence folder.
bool IsSafeFileStem(const std::string& name) {
    // ".." is refused anywhere in the name, so "a..b" fails as well as "../a".
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos && name.find("..") == std::string::npos;
}

// The result points into `object`, so it is valid only as long as that JSON value lives unchanged.
const Json* Member(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Accepts a null array, so a failed Member lookup can be passed straight in.
const Json* Element(const Json* array, size_t index) {
    if (array == nullptr || !array->is_array() || index >= array->size()) {
        return nullptr;
    }
    return &(*array)[index];
}

std::string TextOf(const Json* value) {
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

// A wait in whole seconds: the fraction is dropped toward zero; absent or not a number is 0.
int32_t WholeSecondsOf(const Json* value) {
    if (value == nullptr || !value->is_number()) {
        return 0;
    }
    // 2.9 becomes 2 and -1.5 becomes -1. The clamp comes before the cast because converting a
    // double outside the int32_t range is undefined.
    const double seconds = std::trunc(value->get<double>());
    return static_cast<int32_t>(std::clamp(seconds, -2147483648.0, 2147483647.0));
}

}  // namespace

// The name is not checked here; one without an entry shows up at the next FindEntry. A subtitle
// run already started keeps the text it was given.
void CharactersManager::SetCharacter(const std::string& selectedName) {
    characterName = selectedName;
}

// With duplicate names the first entry wins. The reference points into `characters`, so it must
// not be kept across a change to that vector.
Characters& CharactersManager::FindEntry() {
    for (auto& entry : characters) {
        if (entry.name == characterName) {
            return entry;
        }
    }
    throw PlatformError("The characters manager on \"" + Owner().Path() +
                        "\" has no character named \"" + characterName + "\"");
}

void CharactersManager::Play() {
    // The lookup goes first, so an unknown name throws before a component is added.
    Characters& entry = FindEntry();
    AudioSource& source = Owner().AddComponent<AudioSource>();
    entry.source = Ref<AudioSource>(source);
    // A negative index also ends in the default branch and gets the intro clip.
    switch (audioLanguage->SelectedIndex()) {
        case 1:
            source.clip = entry.story1Clip;
            break;
        case 2:
            source.clip = entry.story2Clip;
            break;
        case 3:
            source.clip = entry.story3Clip;
            break;
        default:
            source.clip = entry.introClip;
            break;
    }
    source.Play();
}

// Needs an earlier Play for the current character. The source is destroyed as well as stopped,
// since Play adds a new one each time.
void CharactersManager::Stop() {
    Characters& entry = FindEntry();
    AudioSource& source = *entry.source;
    source.Stop();
    source.Destroy();
}

void CharactersManager::PlayLipSync() {}

void CharactersManager::StopLipSync() {
    lipSync->Stop();
}

// Fires a trigger on the animator of the current character's model and remembers that animator for
// StartAnim.
Animator& CharactersManager::Trigger(const std::string& trigger) {
    Characters& entry = FindEntry();
    Animator& animator = entry.model->RequireComponent<Animator>();
    startAnim = Ref<Animator>(animator);
    animator.SetTrigger(trigger);
    return animator;
}

void CharactersManager::Talk() {
    FindEntry().model->Show();
    Trigger("isTalking");
}

// The model stays visible; hiding it is left to SetDesactive.
void CharactersManager::StopTalk() {
    Trigger("stopTalking");
}

void CharactersManager::SetActive() {
    FindEntry().model->Show();
}

void CharactersManager::SetDesactive() {
    FindEntry().model->Hide();
}

// Despite its name, `stateName` is passed on as a trigger, not as an animator state.
void CharactersManager::SetState(const std::string& stateName) {
    Trigger(stateName);
}

void CharactersManager::StartSubs() {
    Engine& engine = GetEngine();
    if (!IsSafeFileStem(characterName)) {
        engine.GetLog().Error("The character name \"" + characterName +
                              "\" cannot name a sentence file: it may not hold '/', '\\', \"..\" "
                              "or a NUL");
        return;
    }
    FileSystem& files = engine.Files();
    const std::string path =
        files.CachePath() + "/" + kSentenceFolder + "/" + characterName + ".json";
    // Only the reading happens here; the text is parsed inside the sequence.
    std::string text = files.ReadText(path);
    textMBox->Show();
    // Finished runs are dropped so that the list does not grow with every call; those still going
    // stay listed for StopSubs.
    std::erase_if(sentenceRuns_, [this](SequenceId id) { return !IsSequenceRunning(id); });
    sentenceRuns_.push_back(StartSequence(ShowSentences(std::move(text))));
}

void CharactersManager::StopSubs() {
    // The runs end first, so that no sentence is written after this, even when the box
    // turns out to be unusable below.
    for (const SequenceId id : sentenceRuns_) {
        StopSequence(id);
    }
    sentenceRuns_.clear();
    SceneObject& box = *textMBox;
    box.Hide();
    box.RequireComponent<TextLabel>().SetText("");
}

// Asks about each id, because finished runs stay in the list until the next StartSubs or StopSubs.
size_t CharactersManager::RunningSentenceSequences() const {
    return static_cast<size_t>(
        std::count_if(sentenceRuns_.begin(), sentenceRuns_.end(),
                      [this](SequenceId id) { return IsSequenceRunning(id); }));
}

// `figureName` holds the sentence file's text, not a name. It is taken by value so that the
// sequence owns it, and the parsed `file` is a local for the same reason: the pointers below lead
// into it and are used across the waits.
Sequence CharactersManager::ShowSentences(std::string figureName) {
    const Json file = ParseJsonObject(figureName, "The sentence file of \"" + characterName + "\"");
    // The language is fixed for the whole run.
    const int index = subsLanguage->SelectedIndex();
    // With no usable language index, the first English sentence is shown without a wait and the
    // run ends.
    if (index < 0 || index >= static_cast<int>(kSentenceLanguages.size())) {
        const Json* english = Member(file, "English");
        GetEngine().GetLog().Info(TextOf(english) + "Default");
        const Json* first = Element(english != nullptr ? Member(*english, "sentence") : nullptr, 0);
        textMBox->RequireComponent<TextLabel>().SetText(TextOf(first));
        co_return;
    }
    const Json* language = Member(file, kSentenceLanguages[static_cast<size_t>(index)]);
    const Json* sentences = language != nullptr ? Member(*language, "sentence") : nullptr;
    const Json* times = language != nullptr ? Member(*language, "time") : nullptr;
    const size_t count = sentences != nullptr && sentences->is_array() ? sentences->size() : 0;
    // The sentences set the number of rounds. Three sentences with times 2.9 and 3 wait 2, 3 and 0
    // seconds, as the missing time counts as 0; surplus times are ignored.
    for (size_t k = 0; k < count; ++k) {
        textMBox->RequireComponent<TextLabel>().SetText(TextOf(Element(sentences, k)));
        co_await WaitSeconds(WholeSecondsOf(Element(times, k)));
    }
    // The last sentence stays in the box until StopSubs.
}

}  // namespace wf
