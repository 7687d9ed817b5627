/*
 * Drives one story character's sound, model, animator and subtitles. The narration, model and
 * trigger calls look the character up by its current name each time, so a new name redirects later
 * calls but not what already runs. Subtitles run as a sequence: StartSubs reads the file and
 * starts ShowSentences, which parses it and writes one sentence after another into the label. The
 * run ids are kept so that StopSubs can end them. Stop needs an earlier Play for the same entry,
 * whose source it destroys.
 */
#include "playback/CharactersManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "app/LanguageCode.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Json.h"
#include "platform/TextLabel.h"
#include "playback/SentenceFile.h"

namespace wf {

namespace {

// The character name becomes a file name; it must not lead out of the sentence folder.
bool IsSafeFileStem(const std::string& name) {
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace

void CharactersManager::SetCharacter(const std::string& selectedName) {
    characterName = selectedName;
}

// Never returns without an entry: an unknown name throws, so callers use the result unchecked. The
// reference points into `characters` and holds only until that vector is changed.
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
    Characters& entry = FindEntry();
    AudioSource& source = Owner().AddComponent<AudioSource>();
    entry.source = Ref<AudioSource>(source);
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
        // This covers slot 0 and also an index outside 0 to 3, so an unexpected selection still
        // plays the intro.
        default:
            source.clip = entry.introClip;
            break;
    }
    source.Play();
}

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

// Also records the animator that StartAnim reports, so triggers should go through here. The name
// is passed on as given.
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

void CharactersManager::StopTalk() {
    Trigger("stopTalking");
}

void CharactersManager::SetActive() {
    FindEntry().model->Show();
}

void CharactersManager::SetDesactive() {
    FindEntry().model->Hide();
}

void CharactersManager::SetState(const std::string& stateName) {
    Trigger(stateName);
}

void CharactersManager::StartSubs() {
    Engine& engine = GetEngine();
    // Checked before the name is joined into the path: "../x" would otherwise lead out of the
    // folder. A refused name leaves the box and the running sentences untouched.
    if (!IsSafeFileStem(characterName)) {
        engine.GetLog().Error("The character name \"" + characterName +
                              "\" cannot name a sentence file: it may not hold '/', '\\', \"..\" "
                              "or a NUL");
        return;
    }
    FileSystem& files = engine.Files();
    const std::string path =
        files.CachePath() + "/" + kSentenceFolder + "/" + characterName + ".json";
    // Read before the box is shown, so a read that throws leaves the box as it was.
    std::string text = files.ReadText(path);
    textMBox->Show();
    // Ids of finished runs are dropped here to keep the list from growing; those still running
    // stay listed for StopSubs.
    std::erase_if(sentenceRuns_, [this](SequenceId id) { return !IsSequenceRunning(id); });
    sentenceRuns_.push_back(StartSequence(ShowSentences(std::move(text), path)));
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

size_t CharactersManager::RunningSentenceSequences() const {
    // Asks about each id instead of taking the list's size, because finished runs stay listed
    // until the next StartSubs or StopSubs.
    return static_cast<size_t>(
        std::count_if(sentenceRuns_.begin(), sentenceRuns_.end(),
                      [this](SequenceId id) { return IsSequenceRunning(id); }));
}

// Both strings are taken by value so that the coroutine owns them; references to StartSubs' locals
// would dangle once that call had returned.
Sequence CharactersManager::ShowSentences(std::string text, std::string path) {
    const SentenceFile file = SentenceFile::Parse(text, path);
    // What cannot be shown is left out, and said once per run, naming file and language.
    Log& log = GetEngine().GetLog();
    for (const auto& problem : file.problems) {
        log.Warning(SentenceFile::Line(path, problem));
    }
    // The language is fixed for the whole run.
    const int index = subsLanguage->SelectedIndex();
    // The subtitle control lists the sentence files' languages, in their order.
    static_assert(SentenceFile::kLanguages.size() == kSentenceCodes.size());
    // An index without a language, such as -1, shows the first English sentence, or clears the
    // text if there is none, and ends the run untimed.
    if (index < 0 || index >= static_cast<int>(kSentenceCodes.size())) {
        const auto& english = file.languages[0];
        log.Info("Default");
        const bool any = english && !english->empty();
        textMBox->RequireComponent<TextLabel>().SetText(any ? english->front().text : "");
        co_return;
    }
    // The reference stays good across the waits below because `file` lives in the coroutine's
    // frame. An unset language ends the run with the label's text unchanged.
    const auto& lines = file.languages[static_cast<size_t>(index)];
    if (!lines) {
        co_return;
    }
    for (const SentenceFile::Sentence& line : *lines) {
        textMBox->RequireComponent<TextLabel>().SetText(line.text);
        co_await WaitSeconds(line.seconds);
    }
    // The last sentence stays in the box until StopSubs.
}

}  // namespace wf
