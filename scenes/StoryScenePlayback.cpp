#include <array>
#include <memory>
#include <string>

#include "app/LanguageCode.h"
#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/ImageWidget.h"
#include "platform/LipSync.h"
#include "platform/Preferences.h"
#include "platform/Resources.h"
#include "platform/TextLabel.h"
#include "platform/TimelinePlayer.h"
#include "playback/AutoDeactivate.h"
#include "playback/CharactersManager.h"
#include "playback/CountDown.h"
#include "playback/DeactivateAll.h"
#include "playback/FadeText.h"
#include "playback/RotateBar.h"
#include "playback/SubScript.h"
#include "playback/SubtitleAsset.h"
#include "playback/TakeScreenShot.h"
#include "scenes/SceneParts.h"

namespace wf {

namespace {

// The story characters, in the order of their control slots.
constexpr std::array<const char*, 6> kCharacters = {"LIS", "POR", "ROM", "PAR", "MAD", "EVR"};
// Narration clip codes by audio-language slot: intro, story 1, story 2, story 3.
constexpr std::array<const char*, 4> kAudioSlots = {"en", "pt", "es", "fr"};
// The subtitle dropdown's entries, in the character manager's index order.
constexpr std::array<const char*, 6> kSentenceLanguages = {"en", "pt", "fr", "es", "it", "de"};

TextLabel& AddLabel(SceneObject& parent, const std::string& name, const std::string& text = "") {
    return parent.AddChild(name).AddComponent<TextLabel>(text);
}

Button& AddButton(SceneObject& parent, const std::string& name, const std::string& text) {
    SceneObject& object = parent.AddChild(name);
    object.AddComponent<TextLabel>(text);
    return object.AddComponent<Button>();
}

std::string CurrentLanguage(Engine& engine) {
    Preferences* prefs = engine.GetServices().preferences;
    return prefs != nullptr ? prefs->GetString(kLanguagePreference) : std::string();
}

int IndexOf(const auto& codes, const std::string& code) {
    for (size_t i = 0; i < codes.size(); ++i) {
        if (code == codes[i]) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// A content text, or empty text (with an error line) when the content lacks it.
std::string LoadContentText(Engine& engine, const std::string& path) {
    const Resources* resources = engine.GetServices().resources;
    if (resources == nullptr) {
        return {};
    }
    try {
        return resources->LoadText(path);
    } catch (const std::exception& e) {
        engine.GetLog().Error(e.what());
        return {};
    }
}

AudioClipPtr LoadNarration(Engine& engine, const std::string& character, const char* code) {
    const Resources* resources = engine.GetServices().resources;
    const std::string path = std::string("Narration/") + character + "_" + code + ".ogg";
    if (resources == nullptr || !resources->Exists(path)) {
        return nullptr;  // Play reports a character without narration when it is asked for
    }
    try {
        return resources->LoadAudioClip(path);
    } catch (const std::exception& e) {
        engine.GetLog().Error(e.what());
        return nullptr;
    }
}

// The model of a character, made hidden when the selection part has not made it.
SceneObject& CharacterModel(SceneObject& root, const std::string& name) {
    SceneObject* characters = root.FindChild("Characters");
    if (characters == nullptr) {
        characters = &root.AddChild("Characters");
    }
    SceneObject* model = characters->FindChild(name);
    if (model == nullptr) {
        model = &characters->AddChild(name);
        model->Hide();
    }
    return *model;
}

// Talking states, and a mouth that the narration moves.
void RigModel(SceneObject& model, SceneObject& narrationObject) {
    auto* animator = model.GetComponent<Animator>();
    if (animator == nullptr) {
        animator = &model.AddComponent<Animator>();
    }
    animator->defaultState = "Idle";
    animator->AddTransition("", "isTalking", "isTalking");
    animator->AddTransition("", "stopTalking", "stopTalking");
    SceneObject* mouth = model.FindChild("Mouth");
    if (mouth == nullptr) {
        mouth = &model.AddChild("Mouth");
    }
    auto& lipSync = model.AddComponent<LipSync>();
    lipSync.mouth = *mouth;
    lipSync.sourceObject = narrationObject;
}

void AddCharacterControls(Engine& engine, SceneObject& root, SceneObject& canvas,
                          CharactersManager& manager, DeactivateAll& hideAll) {
    SceneObject& slots = canvas.AddChild("Characters");
    for (size_t k = 0; k < DeactivateAll::kSlots; ++k) {
        SceneObject& slot = slots.AddChild("Slot" + std::to_string(k));
        const bool used = k < kCharacters.size();
        const std::string name = used ? kCharacters[k] : "";
        SceneObject& element = slot.AddChild("Element");
        element.AddComponent<TextLabel>(name);
        Button& talk = AddButton(slot, "Talk", "Talk");
        Button& stop = AddButton(slot, "Stop", "Stop");
        *hideAll.Elements()[k] = element;
        *hideAll.Talks()[k] = talk.Owner();
        *hideAll.Stops()[k] = stop.Owner();
        if (!used) {
            slot.Hide();
            continue;
        }
        // Each step is a handler of its own, so one that fails (no narration clip, say)
        // leaves the others to run.
        talk.onPress.Add(manager, [name](CharactersManager* m) { m->SetCharacter(name); });
        talk.onPress.Add(manager, &CharactersManager::Play);
        talk.onPress.Add(manager, &CharactersManager::Talk);
        talk.onPress.Add(manager, &CharactersManager::StartSubs);
        stop.onPress.Add(manager, [name](CharactersManager* m) { m->SetCharacter(name); });
        stop.onPress.Add(manager, &CharactersManager::Stop);
        stop.onPress.Add(manager, &CharactersManager::StopTalk);
        stop.onPress.Add(manager, &CharactersManager::StopSubs);

        Characters entry;
        entry.name = name;
        entry.introClip = LoadNarration(engine, name, kAudioSlots[0]);
        entry.story1Clip = LoadNarration(engine, name, kAudioSlots[1]);
        entry.story2Clip = LoadNarration(engine, name, kAudioSlots[2]);
        entry.story3Clip = LoadNarration(engine, name, kAudioSlots[3]);
        SceneObject& model = CharacterModel(root, name);
        RigModel(model, manager.Owner());
        entry.model = model;
        manager.characters.push_back(std::move(entry));
    }
}

}  // namespace

void AddPlayback(Engine& engine, SceneObject& root) {
    SceneObject& canvas = *root.FindChild("Canvas");
    const std::string language = CurrentLanguage(engine);

    // --- Character manager: narration, talking, sentences ---------------------------
    SceneObject& managerObject = root.AddChild("CharactersManager");
    auto& manager = managerObject.AddComponent<CharactersManager>();
    auto& narrationLipSync = managerObject.AddComponent<LipSync>();
    narrationLipSync.sourceObject = managerObject;
    manager.lipSync = narrationLipSync;

    auto& audioLanguage = canvas.AddChild("AudioLanguage").AddComponent<Dropdown>();
    audioLanguage.options = {"English", "Português", "Español", "Français"};
    audioLanguage.SetSelectedIndex(IndexOf(kAudioSlots, language));
    manager.audioLanguage = audioLanguage;
    auto& subsLanguage = canvas.AddChild("SubsLanguage").AddComponent<Dropdown>();
    subsLanguage.options = {"English", "Português", "Français", "Español", "Italiano", "Deutsch"};
    subsLanguage.SetSelectedIndex(IndexOf(kSentenceLanguages, language));
    manager.subsLanguage = subsLanguage;
    TextLabel& subtitles = AddLabel(canvas, "Subtitles");
    subtitles.Owner().Hide();
    manager.textMBox = subtitles.Owner();

    Button& hideControls = AddButton(canvas, "HideControls", "Hide");
    auto& hideAll = hideControls.Owner().AddComponent<DeactivateAll>();
    hideAll.subs = subtitles.Owner();
    hideControls.onPress.Add(hideAll, &DeactivateAll::Deactivate);
    AddCharacterControls(engine, root, canvas, manager, hideAll);

    // --- Subtitle runner with its own box and language ------------------------------
    SceneObject& tour = canvas.AddChild("Tour");
    auto& runner = tour.AddComponent<SubScript>();
    auto& tourLanguage = tour.AddChild("Language").AddComponent<Dropdown>();
    tourLanguage.options = {"English", "Português", "Español", "Français", "Italiano"};
    tourLanguage.SetSelectedIndex(std::max(LanguageIndex(language), 0));
    runner.subsLanguage = tourLanguage;
    TextLabel& tourBox = AddLabel(tour, "Box");
    tourBox.Owner().Hide();
    runner.textMBox = tourBox.Owner();
    runner.jsonText = LoadContentText(engine, "Subtitles/Tour.json");
    AddButton(tour, "On", "Subtitles on").onPress.Add(runner, &SubScript::SwitchSubsOn);
    AddButton(tour, "Off", "Subtitles off").onPress.Add(runner, &SubScript::SwitchSubsOff);

    // --- Timeline with a subtitle track: the welcome lines ---------------------------
    AddLabel(canvas, "TimelineSubtitle");
    auto welcome = std::make_shared<SubtitleAsset>();
    welcome->uiText.exposedName = "Canvas/TimelineSubtitle";
    welcome->subtitlesId = LoadContentText(engine, "Subtitles/Welcome.json");
    auto timeline = std::make_shared<TimelineAsset>();
    timeline->tracks.push_back({"Subtitles", "", {{"Welcome", 0.0, 12.0, welcome}}});
    auto& player = root.AddChild("Timeline").AddComponent<TimelinePlayer>();
    player.timeline = timeline;

    // --- Timed effects ----------------------------------------------------------------
    TextLabel& hint = AddLabel(canvas, "Hint", "Tap Talk to hear a character's story.");
    auto& fade = hint.Owner().AddComponent<FadeText>();
    fade.fadeObject = hint;
    fade.timeToStart = 1;
    fade.timeToFadeIn = 1;
    fade.timeToWait = 5;
    fade.timeToFadeOut = 1;

    SceneObject& spinner = canvas.AddChild("Spinner");
    spinner.AddComponent<ImageWidget>();
    spinner.AddComponent<RotateBar>().speed = 90.0f;
    auto& spinnerOff = spinner.AddComponent<AutoDeactivate>();
    spinnerOff.deactivateObject = spinner;
    spinnerOff.timeToDeactivate = 3;

    SceneObject& countdownPanel = canvas.AddChild("CountdownPanel");
    TextLabel& counter = AddLabel(countdownPanel, "Counter");
    countdownPanel.Hide();
    Button& countdown = AddButton(canvas, "Countdown", "Countdown");
    auto& countDown = countdown.Owner().AddComponent<CountDown>();
    countDown.counter = counter;
    countDown.panelToClose = countdownPanel;
    countdown.onPress.Add([panel = Ref<SceneObject>(countdownPanel)] { panel->Show(); });
    countdown.onPress.Add(countDown, &CountDown::Count);

    // --- Screenshot: the controls stay out of the picture ------------------------------
    Button& screenshot = AddButton(canvas, "Screenshot", "Photo");
    auto& shot = screenshot.Owner().AddComponent<TakeScreenShot>();
    shot.transparent1 = *canvas.FindChild("Characters");
    shot.transparent2 = audioLanguage.Owner();
    shot.transparent3 = subsLanguage.Owner();
    shot.transparent4 = hideControls.Owner();
    shot.transparent5 = screenshot.Owner();
    screenshot.onPress.Add(shot, &TakeScreenShot::TakeShot);
}

}  // namespace wf
