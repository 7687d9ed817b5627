#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "app/LanguageCode.h"
#include "app/TextChange.h"
#include "ar/PlaceObject.h"
#include "ar/XRSurfaceController.h"
#include "catalogue/StorySceneData.h"
#include "platform/AnimatedModel.h"
#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/FileSystem.h"
#include "platform/ImageWidget.h"
#include "platform/Layers.h"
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
#include "scenes/SceneInstantiator.h"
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

// The index of `code` among `codes`, the first entry for a code that is none of them.
template <size_t N>
int EntryFor(const std::array<std::string_view, N>& codes, const std::string& code) {
    return std::max(IndexIn(codes, code), 0);
}

// A language dropdown with its caption above it ("Caption").
NodeDescription LanguageControl(const std::string& name, const UiText& caption,
                                const std::string& language, std::vector<std::string> options,
                                int selected) {
    return {.name = name,
            .layer = Layers::kUI,
            .components = {With<Dropdown>([options, selected](Dropdown& dropdown) {
                dropdown.options = options;
                dropdown.SetSelectedIndex(selected);
            })},
            .children = {{.name = "Caption", .components = {caption.Label(language)}}}};
}

// A control drawn by its rect's fill, so the button itself is invisible.
std::function<void(SceneObject&)> ClearButton() {
    return With<Button>([](Button& button) { button.color.a = 0.0f; });
}

// A slot's play or stop control: the character's name after a mark, in every language.
UiText Marked(const CharacterFile& file, const char* mark) {
    UiText text;
    for (size_t i = 0; i < text.texts.size(); ++i) {
        text.texts[i] = mark + file.name[i];
    }
    return text;
}

// Fills DeactivateAll's slot `k` with the slot's element and controls.
NodeBinding HiddenByHideAll(size_t k) {
    return Link<SceneObject, DeactivateAll>("Effects", [k](SceneObject& slot, DeactivateAll& all) {
        *all.Elements()[k] = *slot.FindChild("Element");
        *all.Talks()[k] = *slot.FindChild("Talk");
        *all.Stops()[k] = *slot.FindChild("Stop");
    });
}

// A slot's play or stop control, with its caption.
NodeDescription SlotControl(const char* name, const UiText& caption, const std::string& language,
                            std::vector<NodeBinding> onPress) {
    return {.name = name,
            .components = {ClearButton()},
            .children = {{.name = "Label", .components = {caption.Label(language)}}},
            .bindings = std::move(onPress)};
}

// The manager's steps of a press, after it takes the slot's character.
NodeBinding ManagerSteps(std::string id, std::vector<void (CharactersManager::*)()> steps) {
    return Link<Button, CharactersManager>(
        "CharactersManager", [id, steps](Button& b, CharactersManager& m) {
            b.onPress.Add(m, [id](CharactersManager* c) { c->SetCharacter(id); });
            for (const auto step : steps) {
                b.onPress.Add(m, step);
            }
        });
}

// A step of the narration controls for the slot's character.
NodeBinding ControlsStep(std::string id, void (NarrationControls::*step)(const std::string&)) {
    return Link<Button, NarrationControls>(
        "Canvas/Characters", [id, step](Button& b, NarrationControls& c) {
            b.onPress.Add(c, [id, step](NarrationControls* n) { (n->*step)(id); });
        });
}

// The play/stop control of a story character: "Canvas/Characters/<id>" with its "Element"
// (the control's backdrop, in the character's colour darkened under white text), "Talk"
// and "Stop". Each step of a press is a handler of its own, so one that fails (no
// narration clip, say) leaves the others to run.
NodeDescription NarrationSlot(size_t k, const CharacterFile& file, const std::string& language) {
    const std::string id = file.id;
    const glm::vec4 colour(glm::mix(file.figure.body, glm::vec3(0.0f), 0.45f), 0.95f);
    NodeDescription stop =
        SlotControl("Stop", Marked(file, "\xE2\x96\xA0  "), language,
                    {ManagerSteps(id, {&CharactersManager::Stop, &CharactersManager::StopTalk,
                                       &CharactersManager::StopSubs}),
                     ControlsStep(id, &NarrationControls::Stopped)});
    stop.hidden = true;
    NodeDescription slot{
        .name = id,
        .children = {{.name = "Element",
                      .components = {With<UiRect>([colour](UiRect& r) { r.background = colour; })}},
                     SlotControl(
                         "Talk", Marked(file, "\xE2\x96\xB6  "), language,
                         {ControlsStep(id, &NarrationControls::StopOthers),
                          ManagerSteps(id, {&CharactersManager::Play, &CharactersManager::Talk,
                                            &CharactersManager::StartSubs}),
                          ControlsStep(id, &NarrationControls::Talking),
                          Link<Button, StoryHints>("Effects",
                                                   [](Button& b, StoryHints& hints) {
                                                       b.onPress.Add(hints,
                                                                     &StoryHints::NarrationStarted);
                                                   })}),
                     stop},
        .bindings = {Link<SceneObject, NarrationControls>(
            "Canvas/Characters", [id](SceneObject& s, NarrationControls& c) {
                c.slots.push_back({id, *s.FindChild("Element"),
                                   s.FindChild("Talk")->RequireComponent<Button>(),
                                   s.FindChild("Stop")->RequireComponent<Button>()});
            })}};
    if (k < DeactivateAll::kSlots) {
        slot.bindings.push_back(HiddenByHideAll(k));
    }
    return slot;
}

// The bar of play/stop controls, one per story character. DeactivateAll takes nine slots;
// the ones the story does not use are hidden spares.
NodeDescription NarrationBar(const std::vector<const StoryContent::Character*>& story,
                             const std::string& language) {
    NodeDescription bar{.name = "Characters",
                        .layer = Layers::kUI,
                        .components = {With<NarrationControls>()},
                        .bindings = {Bind("CharactersManager", &NarrationControls::manager)}};
    for (size_t k = 0; k < std::max(story.size(), DeactivateAll::kSlots); ++k) {
        if (k < story.size()) {
            bar.children.push_back(NarrationSlot(k, story[k]->file, language));
        } else {
            bar.children.push_back(
                {.name = "Spare" + std::to_string(k),
                 .hidden = true,
                 .children = {{.name = "Element"}, {.name = "Talk"}, {.name = "Stop"}},
                 .bindings = {HiddenByHideAll(k)}});
        }
    }
    return bar;
}

// The hint follows the traveller's steps, raised by the AR part's ground and placement
// (built before this part, optional here) and by the narration controls.
std::function<void(SceneObject&)> Hints(const std::string& language) {
    return With<StoryHints>([language](StoryHints& hints) {
        hints.groundText = kGroundHint;
        hints.placeText = kPlaceHint;
        hints.listenText = kHint;
        hints.language = language;
    });
}

std::vector<NodeBinding> HintBindings() {
    return {Bind("Canvas/Hint", &StoryHints::hint),
            Link<StoryHints, XRSurfaceController>(
                "Ground",
                [](StoryHints& hints, XRSurfaceController& surface) {
                    hints.ground = surface;
                    surface.onSurfaceReady.Add(hints, &StoryHints::GroundFound);
                },
                true),
            Link<StoryHints, PlaceObject>(
                "Placement",
                [](StoryHints& hints, PlaceObject& place) {
                    hints.placement = place;
                    place.onPlaced.Add(hints, &StoryHints::Placed);
                },
                true)};
}

// The timed welcome line: a timeline with a subtitle track into "Canvas/TimelineSubtitle".
std::shared_ptr<TimelineAsset> WelcomeTimeline(std::string welcomeText) {
    auto welcome = std::make_shared<SubtitleAsset>();
    welcome->uiText.exposedName = "Canvas/TimelineSubtitle";
    welcome->source = "Subtitles/Welcome.json";
    welcome->subtitlesId = std::move(welcomeText);
    auto timeline = std::make_shared<TimelineAsset>();
    timeline->tracks.push_back({"Subtitles", "", {{"Welcome", 0.0, 12.0, welcome}}});
    return timeline;
}

// The subtitle control also sets the tour's language, by code (its lists differ).
NodeBinding TourFollowsSubtitles() {
    return Link<Dropdown, Dropdown>("Canvas/Tour/Language", [](Dropdown& subs, Dropdown& tour) {
        subs.onChange.Add(tour, [](Dropdown* tourDropdown, int index) {
            const int code = index >= 0 && index < static_cast<int>(kSentenceCodes.size())
                                 ? LanguageIndex(kSentenceCodes[static_cast<size_t>(index)])
                                 : -1;
            if (code >= 0) {
                tourDropdown->SetSelectedIndex(code);
            }
        });
    });
}

// "Hide the controls" and "Show the controls" take turns in the menu.
NodeBinding SwapWith(const char* other) {
    return Link<Button, SceneObject>(other, [](Button& b, SceneObject& o) {
        b.onPress.Add([self = Ref<SceneObject>(b.Owner()), o = Ref<SceneObject>(o)] {
            self->Hide();
            o->Show();
        });
    });
}

// The tour's controls take turns: "TourOn" while no tour runs, "TourOff" while one does,
// whether it was switched on or off from the menu or ended after its last line.
NodeBinding TourControlsFollowTheRun() {
    return Link<SubScript, SceneObject>("Canvas/Menu", [](SubScript& tour, SceneObject& menu) {
        tour.onRunningChanged.Add(
            tour, [on = Ref<SceneObject>(SceneInstantiator::Require(menu, "TourOn")),
                   off = Ref<SceneObject>(SceneInstantiator::Require(menu, "TourOff"))](
                      SubScript*, bool running) {
                on->SetShown(!running);
                off->SetShown(running);
            });
    });
}

std::vector<NodeDescription> MenuItems(const std::string& language) {
    NodeDescription tourOff =
        StoryMenu::Item("TourOff", kTourOff, language,
                        {Link<Button, SubScript>("Guided Tour", [](Button& b, SubScript& s) {
                            b.onPress.Add(s, &SubScript::SwitchSubsOff);
                        })});
    tourOff.hidden = true;
    return {
        StoryMenu::Item("TourOn", kTourOn, language,
                        {Link<Button, SubScript>("Guided Tour",
                                                 [](Button& b, SubScript& s) {
                                                     b.onPress.Add(s, &SubScript::SwitchSubsOn);
                                                 })}),
        tourOff,
        StoryMenu::Item(
            "Countdown", kCountdown, language,
            {Link<Button, SceneObject>("Canvas/CountdownPanel",
                                       [](Button& b, SceneObject& panel) {
                                           b.onPress.Add(
                                               [p = Ref<SceneObject>(panel)] { p->Show(); });
                                       }),
             Link<Button, CountDown>(
                 "Effects", [](Button& b, CountDown& c) { b.onPress.Add(c, &CountDown::Count); })}),
        StoryMenu::Item(
            "HideControls", kHideControls, language,
            {Link<Button, DeactivateAll>("Effects",
                                         [](Button& b, DeactivateAll& all) {
                                             b.onPress.Add(all, &DeactivateAll::Deactivate);
                                         }),
             Link<Button, NarrationControls>("Canvas/Characters",
                                             [](Button& b, NarrationControls& c) {
                                                 b.onPress.Add(c, &NarrationControls::HideAll);
                                             }),
             SwapWith("Canvas/Menu/ShowControls")}),
        [&] {
            NodeDescription show = StoryMenu::Item(
                "ShowControls", kShowControls, language,
                {Link<Button, NarrationControls>("Canvas/Characters",
                                                 [](Button& b, NarrationControls& c) {
                                                     b.onPress.Add(c, &NarrationControls::ShowAll);
                                                 }),
                 SwapWith("Canvas/Menu/HideControls")});
            show.hidden = true;
            return show;
        }()};
}

// The scene's effects and the hint's steps, on one object outside the canvas.
NodeDescription Effects(const std::string& language) {
    return {.name = "Effects",
            .components = {Hints(language), With<DeactivateAll>(), With<SubtitlePlacement>(),
                           With<AutoDeactivate>([](AutoDeactivate& a) { a.timeToDeactivate = 3; }),
                           With<CountDown>()},
            .bindings = [] {
                std::vector<NodeBinding> b = HintBindings();
                b.push_back(Bind("Canvas/Subtitles", &DeactivateAll::subs));
                b.push_back(Bind("Canvas/Subtitles", &SubtitlePlacement::box));
                b.push_back(Bind("Characters", &SubtitlePlacement::characters, true));
                b.push_back(Bind("Canvas/Spinner", &AutoDeactivate::deactivateObject));
                b.push_back(Bind("Canvas/CountdownPanel/Counter", &CountDown::counter));
                b.push_back(Bind("Canvas/CountdownPanel", &CountDown::panelToClose));
                return b;
            }()};
}

NodeDescription Manager(SceneObject& root, const StoryContent& content) {
    return {.name = "CharactersManager",
            .components = {With<CharactersManager>([&root, &content](CharactersManager& m) {
                               AddCharacterEntries(root, m, content);
                           }),
                           [](SceneObject& o) {
                               auto& lipSync = o.AddComponent<LipSync>();
                               lipSync.sourceObject = o;
                               o.RequireComponent<CharactersManager>().lipSync = lipSync;
                           }},
            .bindings = {Bind("Canvas/AudioLanguage", &CharactersManager::audioLanguage),
                         Bind("Canvas/SubsLanguage", &CharactersManager::subsLanguage),
                         Bind("Canvas/Subtitles", &CharactersManager::textMBox)}};
}

NodeDescription Canvas(const std::vector<const StoryContent::Character*>& story,
                       const std::string& language) {
    NodeDescription subsLanguage =
        LanguageControl("SubsLanguage", kSubtitles, language, NativeNames(kSentenceCodes),
                        EntryFor(kSentenceCodes, language));
    subsLanguage.bindings.push_back(TourFollowsSubtitles());
    return {.name = "Canvas",
            .existing = true,
            .children = {
                {.name = "Bar", .components = {With<UiRect>([](UiRect& r) {
                                    r.background = {0.06f, 0.07f, 0.10f, 0.86f};
                                })}},
                LanguageControl("AudioLanguage", kNarration, language, NativeNames(kNarrationCodes),
                                EntryFor(kNarrationCodes, language)),
                subsLanguage,
                {.name = "Subtitles", .hidden = true, .components = {PlainLabel()}},
                {.name = "Hint", .components = {kGroundHint.Label(language), With<TextBackdrop>()}},
                NarrationBar(story, language),
                {.name = "Tour",
                 .children = {{.name = "Language",
                               .hidden = true,
                               .components = {With<Dropdown>([&language](Dropdown& d) {
                                   d.options = NativeNames(kLanguageCodes);
                                   d.SetSelectedIndex(std::max(LanguageIndex(language), 0));
                               })}},
                              {.name = "Box",
                               .hidden = true,
                               .components = {PlainLabel(), With<TextBackdrop>()}}}},
                {.name = "Menu", .existing = true, .children = MenuItems(language)},
                {.name = "TimelineSubtitle", .components = {PlainLabel(), With<TextBackdrop>()}},
                {.name = "Spinner",
                 .components = {With<ImageWidget>(
                                    [](ImageWidget& i) { i.picture = ScenePictures::Spinner(); }),
                                With<RotateBar>([](RotateBar& r) { r.speed = -240.0f; })}},
                {.name = "CountdownPanel",
                 .hidden = true,
                 .children = {{.name = "Counter", .components = {PlainLabel()}}}},
                {.name = "Screenshot",
                 .layer = Layers::kUI,
                 .components = {With<Button>()},
                 .children = {{.name = "Icon", .components = {With<ImageWidget>([](ImageWidget& i) {
                                                   i.picture = ScenePictures::CameraIcon();
                                               })}}},
                 .bindings = {
                     Link<Button, TakeScreenShot>("Photo", [](Button& b, TakeScreenShot& shot) {
                         b.onPress.Add(shot, &TakeScreenShot::TakeShot);
                     })}}}};
}

}  // namespace

// The narration part of the story scene, as it stands under the root:
//   "Effects"                  StoryHints, DeactivateAll, SubtitlePlacement and the timed
//                              effects, driven from here so that the photo (which hides
//                              the canvas) leaves their sequences running
//   "CharactersManager"        CharactersManager with an entry per character of the content
//   "Canvas/Bar"               the bottom bar's backdrop, under its controls
//   "Canvas/AudioLanguage", "Canvas/SubsLanguage"  the manager's language dropdowns
//   "Canvas/Subtitles"         the manager's subtitle box, kept off the faces
//   "Canvas/Hint"              the step the traveller is at
//   "Canvas/Characters"        NarrationControls: a play/stop control per story character
//   "Canvas/Tour"              the guided tour's box and (hidden) language
//   "Canvas/Menu/…"            "TourOn", "TourOff" (one at a time, as the tour runs),
//                              "Countdown", "HideControls", "ShowControls"
//   "Canvas/TimelineSubtitle", "Canvas/Spinner", "Canvas/CountdownPanel", "Canvas/Screenshot"
//   "Guided Tour"              SubScript, showing "Canvas/Tour/Box"
//   "Timeline"                 the timed welcome line
//   "Photo"                    TakeScreenShot: hides the whole interface for the picture
void AddPlayback(Engine& engine, SceneObject& root, const StoryContent& content) {
    const std::string language = CurrentLanguage(engine);
    InstallSentenceFiles(engine, content);
    const std::string tourText = LoadContentText(engine, "Subtitles/Tour.json");
    const std::string welcomeText = LoadContentText(engine, "Subtitles/Welcome.json");
    StoryMenu::Of(SceneInstantiator::Require(root, "Canvas"));

    const NodeDescription tour{
        .name = "Guided Tour",
        .components = {With<SubScript>([tourText](SubScript& runner) {
            runner.source = "Subtitles/Tour.json";
            runner.jsonText = tourText;
        })},
        .bindings = {Bind("Canvas/Tour/Language", &SubScript::subsLanguage),
                     Bind("Canvas/Tour/Box", &SubScript::textMBox), TourControlsFollowTheRun()}};
    const NodeDescription timeline{.name = "Timeline",
                                   .components = {With<TimelinePlayer>([&](TimelinePlayer& player) {
                                       player.timeline = WelcomeTimeline(welcomeText);
                                   })}};
    const NodeDescription photo{.name = "Photo",
                                .components = {With<TakeScreenShot>()},
                                .bindings = {Bind("Canvas", &TakeScreenShot::transparent1)}};
    SceneInstantiator::Instantiate(
        root, {Effects(language), Manager(root, content),
               Canvas(StoryCharacters(engine, content), language), tour, timeline, photo});
}

}  // namespace wf
