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
const UiText kClose{{"Close", "Fechar", "Cerrar", "Fermer", "Chiudi"}};

// The language panel's controls, in the order of the language codes. Each shows the
// language's own name, which needs no translation.
Button& AddControl(SceneObject& parent, const std::string& name) {
    return parent.AddChild(name).AddComponent<Button>();
}

}  // namespace

void AddFirstRun(Engine& engine, SceneObject& root) {
    (void)engine;
    SceneObject& canvas = *root.FindChild("Canvas");

    // The first-run component comes first in the tree, so that on a first run it has
    // written the settings file before the dropdown and the labels start and read it.
    SceneObject& firstRunObject = canvas.AddChild("FirstRun");
    auto& firstRun = firstRunObject.AddComponent<CheckIfOpen>();
    firstRun.language = "en";

    kTitle.AddLabel(canvas, "Title", "en");

    SceneObject& dropdownObject = canvas.AddChild("LanguageDropdown");
    auto& dropdown = dropdownObject.AddComponent<Dropdown>();
    dropdown.options = NativeNames(kLanguageCodes);
    auto& language = dropdownObject.AddComponent<Language>();
    dropdown.onChange.Add(language, [](Language* l, int) { l->SetLanguage(); });

    Button& tutorialButton = AddControl(canvas, "TutorialButton");
    kTutorialButton.AddLabel(tutorialButton.Owner(), "Label", "en");
    tutorialButton.onPress.Add(firstRun, &CheckIfOpen::OpenTutorial);

    // The start step decides whether the language panel shows; the tutorial panel waits
    // for a language choice or the tutorial control.
    SceneObject& languagePanel = canvas.AddChild("LanguagePanel");
    languagePanel.Hide();
    kLanguagePrompt.AddLabel(languagePanel, "Prompt", "en");
    const Ref<Dropdown> dropdownRef(dropdown);
    for (size_t i = 0; i < kLanguageCodes.size(); ++i) {
        const std::string code(kLanguageCodes[i]);
        const int index = static_cast<int>(i);
        Button& control = AddControl(languagePanel, std::string(kEnglishNames[i]));
        control.Owner().AddChild("Label").AddComponent<TextLabel>(
            std::string(NativeName(kLanguageCodes[i])));
        // The dropdown reads the file only when it starts; the choice made here is shown
        // in it at once, without firing its change event.
        control.onPress.Add(firstRun, [code, index, dropdownRef](CheckIfOpen* c) {
            c->SaveLanguage(code);
            if (dropdownRef) {
                dropdownRef->SetSelectedIndex(index);
            }
        });
    }

    SceneObject& tutorialPanel = canvas.AddChild("TutorialPanel");
    tutorialPanel.Hide();
    kTutorialText.AddLabel(tutorialPanel, "Text", "en");
    Button& close = AddControl(tutorialPanel, "Close");
    kClose.AddLabel(close.Owner(), "Label", "en");
    close.onPress.Add([panel = Ref<SceneObject>(tutorialPanel)] {
        if (panel) {
            panel->Hide();
        }
    });

    firstRun.languagePanel = languagePanel;
    firstRun.tutorialPanel = tutorialPanel;

    // Keeps the screen on for the whole run: the setting outlives the scene.
    root.AddChild("DeviceServices").AddComponent<NoScreenOff>();
}

}  // namespace wf
