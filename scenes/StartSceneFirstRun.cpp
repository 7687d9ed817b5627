#include <array>
#include <string>

#include "app/CheckIfOpen.h"
#include "app/Language.h"
#include "app/LanguageCode.h"
#include "app/NoScreenOff.h"
#include "app/TextChange.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/TextLabel.h"
#include "scenes/SceneInstantiator.h"
#include "scenes/SceneParts.h"
#include "scenes/UiText.h"

namespace wf {

namespace {

const UiText kTitle{{"Stories around you", "Histórias à sua volta", "Historias a tu alrededor",
                     "Des histoires autour de vous", "Storie intorno a te"}};
const UiText kTutorialButton{
    {"How it works", "Como funciona", "Cómo funciona", "Comment ça marche", "Come funziona"}};
const UiText kLanguagePrompt{{"Choose your language", "Escolha o seu idioma", "Elige tu idioma",
                              "Choisissez votre langue", "Scegli la tua lingua"}};
const UiText kTutorialText{
    {"Pick a story near you, point the camera at the ground and tap to place the character. "
     "Then listen to its story.",
     "Escolha uma história perto de si, aponte a câmara para o chão e toque para colocar a "
     "personagem. Depois ouça a sua história.",
     "Elige una historia cerca de ti, apunta la cámara al suelo y toca para colocar al "
     "personaje. Luego escucha su historia.",
     "Choisissez une histoire près de vous, pointez la caméra vers le sol et touchez l'écran "
     "pour placer le personnage. Puis écoutez son histoire.",
     "Scegli una storia vicino a te, punta la fotocamera verso il terreno e tocca per "
     "posizionare il personaggio. Poi ascolta la sua storia."}};

// A control of the first-run panels with its caption (in English until the settings file
// has a language).
NodeDescription Control(const std::string& name, std::function<void(SceneObject&)> caption,
                        std::vector<NodeBinding> onPress) {
    return {.name = name,
            .components = {With<Button>()},
            .children = {{.name = "Label", .components = {std::move(caption)}}},
            .bindings = std::move(onPress)};
}

// Hides the panel at `path` when the control is pressed.
NodeBinding Closes(const std::string& path) {
    return Link<Button, SceneObject>(path, [](Button& b, SceneObject& panel) {
        b.onPress.Add([panelRef = Ref<SceneObject>(panel)] {
            if (panelRef) {
                panelRef->Hide();
            }
        });
    });
}

// The dropdown's pick goes to the preference and the settings file (Language, on the same
// node).
NodeBinding SavesPick() {
    return Link<Dropdown, Language>("Canvas/LanguageDropdown", [](Dropdown& d, Language& language) {
        d.onChange.Add(language, [](Language* l, int) { l->SetLanguage(); });
    });
}

// Shows the tutorial through the first-run flow, which counts it watched.
NodeBinding OpensTutorial() {
    return Link<Button, CheckIfOpen>("Canvas/FirstRun", [](Button& b, CheckIfOpen& firstRun) {
        b.onPress.Add(firstRun, &CheckIfOpen::OpenTutorial);
    });
}

// One of the language panel's controls, in the order of the language codes: it shows the
// language's own name, which needs no translation, and saves the language. The dropdown
// reads the file only when it starts; the choice made here is shown in it at once, without
// firing its change event.
NodeDescription LanguageControl(std::string_view code, size_t i) {
    return Control(
        std::string(kEnglishNames[i]), PlainLabel(std::string(NativeName(code))),
        {Link<Button, SceneObject>("Canvas", [code = std::string(code),
                                              index = static_cast<int>(i)](Button& b,
                                                                           SceneObject& canvas) {
            const Ref<Dropdown> dropdown =
                SceneInstantiator::Require(canvas, "LanguageDropdown").RequireComponent<Dropdown>();
            CheckIfOpen& firstRun =
                SceneInstantiator::Require(canvas, "FirstRun").RequireComponent<CheckIfOpen>();
            b.onPress.Add(firstRun, [code, index, dropdown](CheckIfOpen* c) {
                c->SaveLanguage(code);
                if (dropdown) {
                    dropdown->SetSelectedIndex(index);
                }
            });
        })});
}

}  // namespace

// The first-run part of the start scene:
//   "Canvas/FirstRun"          CheckIfOpen: on a first run shows "LanguagePanel", then the
//                              tutorial; first in the tree, so that it has written the
//                              settings file before the dropdown and the labels start
//   "Canvas/Title"             the scene's title
//   "Canvas/LanguageDropdown"  Dropdown of the languages' own names, Language: a pick
//                              saves the language
//   "Canvas/TutorialButton"    opens "TutorialPanel"
//   "Canvas/LanguagePanel"     hidden: "Prompt" and a control per language, named in English
//   "Canvas/TutorialPanel"     hidden: "Text" and "Close"
//   "DeviceServices"           NoScreenOff: the screen stays on for the whole run (the
//                              setting outlives the scene)
void AddFirstRun(Engine& engine, SceneObject& root) {
    (void)engine;
    const std::vector<NodeDescription> nodes{
        {.name = "Canvas",
         .existing = true,
         .children = {{.name = "FirstRun",
                       .components = {With<CheckIfOpen>([](CheckIfOpen& c) { c.language = "en"; })},
                       .bindings = {Bind("Canvas/LanguagePanel", &CheckIfOpen::languagePanel),
                                    Bind("Canvas/TutorialPanel", &CheckIfOpen::tutorialPanel)}},
                      {.name = "Title", .components = {kTitle.Label("en")}},
                      {.name = "LanguageDropdown",
                       .components = {With<Dropdown>([](Dropdown& d) {
                                          d.options = NativeNames(kLanguageCodes);
                                      }),
                                      With<Language>()},
                       .bindings = {SavesPick()}},
                      Control("TutorialButton", kTutorialButton.Label("en"), {OpensTutorial()}),
                      // The start step decides whether the language panel shows; the tutorial
                      // panel waits for a language choice or the tutorial control.
                      {.name = "LanguagePanel",
                       .hidden = true,
                       .children =
                           Nodes(NodeDescription{.name = "Prompt",
                                                 .components = {kLanguagePrompt.Label("en")}},
                                 Repeated(kLanguageCodes, LanguageControl))},
                      {.name = "TutorialPanel",
                       .hidden = true,
                       .children = {{.name = "Text", .components = {kTutorialText.Label("en")}},
                                    Control("Close", kCloseCaption.Label("en"),
                                            {Closes("Canvas/TutorialPanel")})}}}},
        {.name = "DeviceServices", .components = {With<NoScreenOff>()}}};
    SceneInstantiator::Instantiate(root, nodes);
}

}  // namespace wf
