#pragma once

#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Dropdown.h"
#include "platform/LipSync.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "playback/Characters.h"

namespace wf {

// The story scene's narration controller. Every operation acts on the first entry of
// `characters` whose name is the current `characterName`: it plays and stops the
// character's narration, shows and hides its model, fires its animator's triggers and
// shows the character's sentence file as timed subtitles in `textMBox`.
//
// The sentence file is "<cache>/SubsLib/<characterName>.json" (see SentenceFile); the
// sentences it cannot show are left out with a warning naming the file and language.
class CharactersManager : public Component {
  public:
    Ref<Dropdown> audioLanguage;  // slot 0 intro, 1-3 story clips
    Ref<SceneObject> textMBox;    // carries the subtitle label
    Ref<Dropdown>
        subsLanguage;  // 0 English, 1 Portuguese, 2 French, 3 Spanish, 4 Italian, 5 German
    float storyLatitude = 0.0f;
    float storyLongitude = 0.0f;
    Ref<LipSync> lipSync;
    std::string characterName;
    std::vector<Characters> characters;

    // The sentence files' folder under the cache folder.
    static constexpr const char* kSentenceFolder = "SubsLib";

    void SetCharacter(const std::string& selectedName);
    void Play();
    void Stop();
    void PlayLipSync();
    void StopLipSync();
    void Talk();
    void StopTalk();
    void SetActive();
    void SetDesactive();
    void SetState(const std::string& stateName);
    void StartSubs();
    void StopSubs();

    // The animator that got the last trigger, or nullptr.
    Animator* StartAnim() const { return startAnim.Get(); }
    // Sentence runs still going.
    size_t RunningSentenceSequences() const;

  private:
    Characters& FindEntry();
    Animator& Trigger(const std::string& trigger);
    Sequence ShowSentences(std::string text, std::string path);

    Ref<Animator> startAnim;
    std::vector<SequenceId> sentenceRuns_;
};

}  // namespace wf
