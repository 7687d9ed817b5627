#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "app/LanguageCode.h"
#include "app/TextChange.h"
#include "ar/PlaceObject.h"
#include "ar/XRSurfaceController.h"
#include "catalogue/StorySceneData.h"
#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/FileSystem.h"
#include "platform/ImageWidget.h"
#include "platform/Layers.h"
#include "platform/AnimatedModel.h"
#include "platform/LipSync.h"
#include "platform/Preferences.h"
#include "platform/Resources.h"
#include "platform/TextLabel.h"
#include "platform/TimelinePlayer.h"
#include "platform/UiRect.h"
#include "playback/AutoDeactivate.h"
#include "playback/CharactersManager.h"
#include "playback/CountDown.h"
#include "playback/DeactivateAll.h"
#include "playback/RotateBar.h"
#include "playback/SubScript.h"
#include "playback/SubtitleAsset.h"
#include "playback/TakeScreenShot.h"
#include "scenes/NarrationControls.h"
#include "scenes/SceneParts.h"
#include "scenes/ScenePictures.h"
#include "scenes/StoryContent.h"
#include "scenes/StoryHints.h"
#include "scenes/StoryMenu.h"
#include "scenes/SubtitlePlacement.h"
#include "scenes/TextBackdrop.h"
#include "scenes/UiText.h"

namespace wf {

namespace {

// Narration clip codes by audio-language slot: intro, story 1, story 2, story 3.
constexpr auto kAudioSlots = CharacterFile::kNarrationLanguages;
// The subtitle dropdown's entries, in the character manager's index order.
constexpr std::array<const char*, 6> kSentenceLanguages = {"en", "pt", "fr", "es", "it", "de"};

const UiText kNarration{{"Narration", "Narração", "Narración", "Narration", "Narrazione"}};
const UiText kSubtitles{{"Subtitles", "Legendas", "Subtítulos", "Sous-titres", "Sottotitoli"}};
// The hint line's steps: find the ground, place the story, start a narration.
const UiText kGroundHint{{"Point the camera at the ground.", "Aponta a câmara para o chão.",
                          "Apunta la cámara al suelo.", "Pointe la caméra vers le sol.",
                          "Punta la fotocamera verso il suolo."}};
const UiText kPlaceHint{{"Tap to place the story.", "Toca para colocar a história.",
                         "Toca para colocar la historia.", "Touche pour placer l'histoire.",
                         "Tocca per posizionare la storia."}};
const UiText kHint{{"Tap \xE2\x96\xB6 to hear the story.",
                    "Toque em \xE2\x96\xB6 para ouvir a história.",
                    "Toca \xE2\x96\xB6 para escuchar la historia.",
                    "Touchez \xE2\x96\xB6 pour écouter l'histoire.",
                    "Tocca \xE2\x96\xB6 per ascoltare la storia."}};
const UiText kCountdown{{"Countdown", "Contagem decrescente", "Cuenta atrás", "Compte à rebours",
                         "Conto alla rovescia"}};
const UiText kTourOn{{"Start the guided tour", "Iniciar a visita guiada",
                      "Iniciar la visita guiada", "Lancer la visite guidée",
                      "Avvia la visita guidata"}};
const UiText kTourOff{{"Stop the guided tour", "Parar a visita guiada", "Detener la visita guiada",
                       "Arrêter la visite guidée", "Ferma la visita guidata"}};
const UiText kHideControls{{"Hide the controls", "Ocultar os controlos", "Ocultar los controles",
                            "Masquer les commandes", "Nascondi i comandi"}};
const UiText kShowControls{{"Show the controls", "Mostrar os controlos", "Mostrar los controles",
                            "Afficher les commandes", "Mostra i comandi"}};

TextLabel& AddLabel(SceneObject& parent, const std::string& name, const std::string& text = "") {
    return parent.AddChild(name).AddComponent<TextLabel>(text);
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

// The characters that tell the chosen story, in content order: those whose id begins the
// story's id, as SelectStoryScene chooses their figures.
std::vector<const StoryContent::Character*> StoryCharacters(Engine& engine,
                                                            const StoryContent& content) {
    std::vector<const StoryContent::Character*> out;
    auto* carrier = engine.FindFirst<StorySceneData>(true);
    if (carrier == nullptr || !carrier->story) {
        return out;
    }
    for (const auto& character : content.characters) {
        if (carrier->story->StoryId.starts_with(character.file.id)) {
            out.push_back(&character);
        }
    }
    return out;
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
    // A character drawn from its model: the animator's state picks its clip, and the
    // narration opens its mouth target.
    if (auto* animated = model.GetComponent<AnimatedModel>()) {
        animated->animator = *animator;
        lipSync.model = *animated;
    }
}

// The figure of a character, made hidden when the selection part has not made it.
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

// One manager entry per character of the content, so that every id can be set.
void AddCharacterEntries(SceneObject& root, CharactersManager& manager,
                         const StoryContent& content) {
    for (const auto& character : content.characters) {
        Characters entry;
        entry.name = character.file.id;
        entry.introClip = character.clips[0];
        entry.story1Clip = character.clips[1];
        entry.story2Clip = character.clips[2];
        entry.story3Clip = character.clips[3];
        SceneObject& model = CharacterModel(root, entry.name);
        RigModel(model, manager.Owner());
        entry.model = model;
        manager.characters.push_back(std::move(entry));
    }
}

// The play/stop control of each of the story's characters: "Canvas/Characters/<id>" with
// its "Element" (the control's backdrop), "Talk" and "Stop". DeactivateAll takes nine
// slots; the ones the story does not use are hidden spares.
NarrationControls& AddNarrationControls(Engine& engine, SceneObject& canvas,
                                        CharactersManager& manager, DeactivateAll& hideAll,
                                        const StoryContent& content, const std::string& language,
                                        StoryHints& hints) {
    SceneObject& bar = canvas.AddChild("Characters");
    bar.SetLayer(Layers::kUI);
    auto& controls = bar.AddComponent<NarrationControls>();
    controls.manager = manager;
    const auto story = StoryCharacters(engine, content);
    for (size_t k = 0; k < std::max(story.size(), DeactivateAll::kSlots); ++k) {
        if (k >= story.size()) {
            SceneObject& spare = bar.AddChild("Spare" + std::to_string(k));
            spare.Hide();
            *hideAll.Elements()[k] = spare.AddChild("Element");
            *hideAll.Talks()[k] = spare.AddChild("Talk");
            *hideAll.Stops()[k] = spare.AddChild("Stop");
            continue;
        }
        const CharacterFile& file = story[k]->file;
        const std::string id = file.id;
        SceneObject& slot = bar.AddChild(id);
        SceneObject& element = slot.AddChild("Element");
        // The control wears the character's colour, darkened under white text.
        element.AddComponent<UiRect>().background =
            glm::vec4(glm::mix(file.figure.body, glm::vec3(0.0f), 0.45f), 0.95f);
        UiText name;
        for (size_t i = 0; i < name.texts.size(); ++i) {
            name.texts[i] = file.name[i];
        }
        SceneObject& talkObject = slot.AddChild("Talk");
        UiText play = name;
        UiText stopName = name;
        for (auto& t : play.texts) {
            t = "\xE2\x96\xB6  " + t;  // ▶
        }
        for (auto& t : stopName.texts) {
            t = "\xE2\x96\xA0  " + t;  // ■
        }
        play.AddLabel(talkObject, "Label", language);
        auto& talk = talkObject.AddComponent<Button>();
        talk.color.a = 0.0f;
        SceneObject& stopObject = slot.AddChild("Stop");
        stopName.AddLabel(stopObject, "Label", language);
        auto& stop = stopObject.AddComponent<Button>();
        stop.color.a = 0.0f;
        stopObject.Hide();
        if (k < DeactivateAll::kSlots) {
            *hideAll.Elements()[k] = element;
            *hideAll.Talks()[k] = talkObject;
            *hideAll.Stops()[k] = stopObject;
        }
        controls.slots.push_back({id, element, talk, stop});

        // Each step is a handler of its own, so one that fails (no narration clip, say)
        // leaves the others to run.
        talk.onPress.Add(controls, [id](NarrationControls* c) { c->StopOthers(id); });
        talk.onPress.Add(manager, [id](CharactersManager* m) { m->SetCharacter(id); });
        talk.onPress.Add(manager, &CharactersManager::Play);
        talk.onPress.Add(manager, &CharactersManager::Talk);
        talk.onPress.Add(manager, &CharactersManager::StartSubs);
        talk.onPress.Add(controls, [id](NarrationControls* c) { c->Talking(id); });
        talk.onPress.Add(hints, &StoryHints::NarrationStarted);
        stop.onPress.Add(manager, [id](CharactersManager* m) { m->SetCharacter(id); });
        stop.onPress.Add(manager, &CharactersManager::Stop);
        stop.onPress.Add(manager, &CharactersManager::StopTalk);
        stop.onPress.Add(manager, &CharactersManager::StopSubs);
        stop.onPress.Add(controls, [id](NarrationControls* c) { c->Stopped(id); });
    }
    return controls;
}

// A dropdown with a caption above it ("Caption").
Dropdown& AddLanguageControl(SceneObject& canvas, const std::string& name, const UiText& caption,
                             const std::string& language) {
    SceneObject& object = canvas.AddChild(name);
    object.SetLayer(Layers::kUI);
    auto& dropdown = object.AddComponent<Dropdown>();
    caption.AddLabel(object, "Caption", language);
    return dropdown;
}

// Every sentence file the characters name goes into the cache, where the character
// manager reads it ("<cache>/SubsLib/<id>.json"); a file that already holds the same text
// is not written again.
void InstallSentenceFiles(Engine& engine, const StoryContent& content) {
    FileSystem* files = engine.GetServices().files;
    if (files == nullptr) {
        return;
    }
    const std::string folder = files->CachePath() + "/" + CharactersManager::kSentenceFolder;
    for (const auto& character : content.characters) {
        if (character.sentencesText.empty()) {
            continue;
        }
        engine.Guard([&] {
            const std::string path = folder + "/" + character.file.id + ".json";
            if (files->Exists(path) && files->ReadText(path) == character.sentencesText) {
                return;
            }
            files->CreateDirectories(folder);
            files->WriteText(path, character.sentencesText);
        });
    }
}

}  // namespace

// The narration part of the story scene:
//   "CharactersManager"        CharactersManager with an entry per character of the content
//   "Canvas/Characters"        NarrationControls: a play/stop control per story character
//   "Canvas/AudioLanguage", "Canvas/SubsLanguage"  the manager's language dropdowns
//   "Canvas/Subtitles"         the manager's subtitle box, kept off the faces
//   "Guided Tour"              SubScript, showing "Canvas/Tour/Box"; on and off in the menu
//   "Timeline"                 the timed welcome line in "Canvas/TimelineSubtitle"
//   "Canvas/Hint"              StoryHints on "Effects": the step the traveller is at (find
//                              the ground, place the story, start a narration)
//   "Canvas/Spinner", "Canvas/CountdownPanel"  timed effects, driven from
//                              "Effects" so that the photo (which hides the canvas) leaves
//                              their sequences running
//   "Photo"                    TakeScreenShot: hides the whole interface for the picture,
//                              pressed by "Canvas/Screenshot"
//   "Canvas/Menu/…"            "Countdown", "TourOn", "TourOff", "HideControls", "ShowControls"
void AddPlayback(Engine& engine, SceneObject& root, const StoryContent& content) {
    SceneObject& canvas = *root.FindChild("Canvas");
    const std::string language = CurrentLanguage(engine);
    InstallSentenceFiles(engine, content);
    SceneObject& effects = root.AddChild("Effects");

    // --- Character manager: narration, talking, sentences ---------------------------
    SceneObject& managerObject = root.AddChild("CharactersManager");
    auto& manager = managerObject.AddComponent<CharactersManager>();
    auto& narrationLipSync = managerObject.AddComponent<LipSync>();
    narrationLipSync.sourceObject = managerObject;
    manager.lipSync = narrationLipSync;

    // The bottom bar's backdrop, drawn under its controls.
    canvas.AddChild("Bar").AddComponent<UiRect>().background = {0.06f, 0.07f, 0.10f, 0.86f};

    auto& audioLanguage = AddLanguageControl(canvas, "AudioLanguage", kNarration, language);
    audioLanguage.options = {"English", "Português", "Español", "Français"};
    audioLanguage.SetSelectedIndex(IndexOf(kAudioSlots, language));
    manager.audioLanguage = audioLanguage;
    auto& subsLanguage = AddLanguageControl(canvas, "SubsLanguage", kSubtitles, language);
    subsLanguage.options = {"English", "Português", "Français", "Español", "Italiano", "Deutsch"};
    subsLanguage.SetSelectedIndex(IndexOf(kSentenceLanguages, language));
    manager.subsLanguage = subsLanguage;

    TextLabel& subtitles = AddLabel(canvas, "Subtitles");
    subtitles.Owner().Hide();
    manager.textMBox = subtitles.Owner();

    // The hint follows the traveller's steps, raised by the AR part's ground and placement
    // (built before this part) and by the narration controls.
    TextLabel& hint = kGroundHint.AddLabel(canvas, "Hint", language);
    hint.Owner().AddComponent<TextBackdrop>();
    auto& hints = effects.AddComponent<StoryHints>();
    hints.hint = hint.Owner().RequireComponent<TextChange>();
    hints.groundText = kGroundHint;
    hints.placeText = kPlaceHint;
    hints.listenText = kHint;
    hints.language = language;
    if (SceneObject* groundObject = root.FindChild("Ground")) {
        if (auto* surface = groundObject->GetComponent<XRSurfaceController>()) {
            hints.ground = *surface;
            surface->onSurfaceReady.Add(hints, &StoryHints::GroundFound);
        }
    }
    if (SceneObject* placementObject = root.FindChild("Placement")) {
        if (auto* place = placementObject->GetComponent<PlaceObject>()) {
            hints.placement = *place;
            place->onPlaced.Add(hints, &StoryHints::Placed);
        }
    }

    auto& hideAll = effects.AddComponent<DeactivateAll>();
    hideAll.subs = subtitles.Owner();
    AddCharacterEntries(root, manager, content);
    NarrationControls& controls =
        AddNarrationControls(engine, canvas, manager, hideAll, content, language, hints);
    auto& placement = effects.AddComponent<SubtitlePlacement>();
    placement.box = subtitles.Owner();
    if (SceneObject* characters = root.FindChild("Characters")) {
        placement.characters = *characters;
    }

    // --- Subtitle runner with its own box; its language follows the subtitle control --
    SceneObject& tour = canvas.AddChild("Tour");
    auto& runner = root.AddChild("Guided Tour").AddComponent<SubScript>();
    auto& tourLanguage = tour.AddChild("Language").AddComponent<Dropdown>();
    tourLanguage.options = {"English", "Português", "Español", "Français", "Italiano"};
    tourLanguage.SetSelectedIndex(std::max(LanguageIndex(language), 0));
    tourLanguage.Owner().Hide();
    runner.subsLanguage = tourLanguage;
    subsLanguage.onChange.Add(tourLanguage, [](Dropdown* tourDropdown, int index) {
        const int code = index >= 0 && index < static_cast<int>(kSentenceLanguages.size())
                             ? LanguageIndex(kSentenceLanguages[static_cast<size_t>(index)])
                             : -1;
        if (code >= 0) {
            tourDropdown->SetSelectedIndex(code);
        }
    });
    TextLabel& tourBox = AddLabel(tour, "Box");
    tourBox.Owner().AddComponent<TextBackdrop>();
    tourBox.Owner().Hide();
    runner.textMBox = tourBox.Owner();
    runner.source = "Subtitles/Tour.json";
    runner.jsonText = LoadContentText(engine, runner.source);
    StoryMenu::AddItem(canvas, "TourOn", kTourOn, language)
        .onPress.Add(runner, &SubScript::SwitchSubsOn);
    StoryMenu::AddItem(canvas, "TourOff", kTourOff, language)
        .onPress.Add(runner, &SubScript::SwitchSubsOff);

    // --- Timeline with a subtitle track: the welcome line, timed from the start --------
    AddLabel(canvas, "TimelineSubtitle").Owner().AddComponent<TextBackdrop>();
    auto welcome = std::make_shared<SubtitleAsset>();
    welcome->uiText.exposedName = "Canvas/TimelineSubtitle";
    welcome->source = "Subtitles/Welcome.json";
    welcome->subtitlesId = LoadContentText(engine, welcome->source);
    auto timeline = std::make_shared<TimelineAsset>();
    timeline->tracks.push_back({"Subtitles", "", {{"Welcome", 0.0, 12.0, welcome}}});
    auto& player = root.AddChild("Timeline").AddComponent<TimelinePlayer>();
    player.timeline = timeline;

    // --- Timed effects ----------------------------------------------------------------
    SceneObject& spinner = canvas.AddChild("Spinner");
    spinner.AddComponent<ImageWidget>().picture = ScenePictures::Spinner();
    spinner.AddComponent<RotateBar>().speed = -240.0f;
    auto& spinnerOff = effects.AddComponent<AutoDeactivate>();
    spinnerOff.deactivateObject = spinner;
    spinnerOff.timeToDeactivate = 3;

    SceneObject& countdownPanel = canvas.AddChild("CountdownPanel");
    TextLabel& counter = AddLabel(countdownPanel, "Counter");
    countdownPanel.Hide();
    auto& countDown = effects.AddComponent<CountDown>();
    countDown.counter = counter;
    countDown.panelToClose = countdownPanel;
    Button& countdown = StoryMenu::AddItem(canvas, "Countdown", kCountdown, language);
    countdown.onPress.Add([panel = Ref<SceneObject>(countdownPanel)] { panel->Show(); });
    countdown.onPress.Add(countDown, &CountDown::Count);

    Button& hideControls = StoryMenu::AddItem(canvas, "HideControls", kHideControls, language);
    Button& showControls = StoryMenu::AddItem(canvas, "ShowControls", kShowControls, language);
    showControls.Owner().Hide();
    const Ref<SceneObject> hideRef(hideControls.Owner());
    const Ref<SceneObject> showRef(showControls.Owner());
    hideControls.onPress.Add(hideAll, &DeactivateAll::Deactivate);
    hideControls.onPress.Add(controls, &NarrationControls::HideAll);
    hideControls.onPress.Add([hideRef, showRef] {
        hideRef->Hide();
        showRef->Show();
    });
    showControls.onPress.Add(controls, &NarrationControls::ShowAll);
    showControls.onPress.Add([hideRef, showRef] {
        showRef->Hide();
        hideRef->Show();
    });

    // --- Screenshot: the whole interface stays out of the picture -----------------------
    SceneObject& screenshot = canvas.AddChild("Screenshot");
    screenshot.SetLayer(Layers::kUI);
    screenshot.AddChild("Icon").AddComponent<ImageWidget>().picture = ScenePictures::CameraIcon();
    auto& shot = root.AddChild("Photo").AddComponent<TakeScreenShot>();
    shot.transparent1 = canvas;
    screenshot.AddComponent<Button>().onPress.Add(shot, &TakeScreenShot::TakeShot);
}

}  // namespace wf
