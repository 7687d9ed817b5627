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

namespace wf {

namespace {

// A fixed interface text in the five languages.
struct Translations {
    const char* en;
    const char* pt;
    const char* es;
    const char* fr;
    const char* it;
};

constexpr Translations kTitle{"Stories around you", "Histórias à sua volta",
                              "Historias a tu alrededor", "Des histoires autour de vous",
                              "Storie intorno a te"};
constexpr Translations kTutorialButton{"How it works", "Como funciona", "Cómo funciona",
                                       "Comment ça marche", "Come funziona"};
constexpr Translations kLanguagePrompt{"Choose your language", "Escolha o seu idioma",
                                       "Elige tu idioma", "Choisissez votre langue",
                                       "Scegli la tua lingua"};
constexpr Translations kTutorialText{
    "Pick a story near you, point the camera at the ground and tap to place the character. "
    "Then listen to its story.",
    "Escolha uma história perto de si, aponte a câmara para o chão e toque para colocar a "
    "personagem. Depois ouça a sua história.",
    "Elige una historia cerca de ti, apunta la cámara al suelo y toca para colocar al "
    "personaje. Luego escucha su historia.",
    "Choisissez une histoire près de vous, pointez la caméra vers le sol et touchez l'écran "
    "pour placer le personnage. Puis écoutez son histoire.",
    "Scegli una storia vicino a te, punta la fotocamera verso il terreno e tocca per "
    "posizionare il personaggio. Poi ascolta la sua storia."};
constexpr Translations kClose{"Close", "Fechar", "Cerrar", "Fermer", "Chiudi"};

// The language panel's controls, in the order of the language codes. Each shows the
// language's own name, which needs no translation.
struct LanguageControl {
    const char* object;
    const char* nativeName;
};
constexpr std::array<LanguageControl, 5> kLanguageControls{{{"English", "English"},
                                                            {"Portuguese", "Português"},
                                                            {"Spanish", "Español"},
                                                            {"French", "Français"},
                                                            {"Italian", "Italiano"}}};

// The dropdown's entries, one per code in kLanguageCodes order.
const std::vector<std::string> kDropdownEntries{"English", "Portuguese", "Spanish", "French",
                                                "Italian"};

// A label that follows the settings file's language. It shows the English text until
// the first refresh finds a language.
TextLabel& AddTranslatedLabel(SceneObject& parent, const std::string& name,
                              const Translations& texts) {
    SceneObject& object = parent.AddChild(name);
    auto& label = object.AddComponent<TextLabel>(texts.en);
    auto& change = object.AddComponent<TextChange>();
    change.textToTranslate = label;
    change.textEnglish = texts.en;
    change.textPortuguese = texts.pt;
    change.textSpanish = texts.es;
    change.textFrench = texts.fr;
    change.textItalian = texts.it;
    return label;
}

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

    AddTranslatedLabel(canvas, "Title", kTitle);

    SceneObject& dropdownObject = canvas.AddChild("LanguageDropdown");
    auto& dropdown = dropdownObject.AddComponent<Dropdown>();
    dropdown.options = kDropdownEntries;
    auto& language = dropdownObject.AddComponent<Language>();
    dropdown.onChange.Add(language, [](Language* l, int) { l->SetLanguage(); });

    Button& tutorialButton = AddControl(canvas, "TutorialButton");
    AddTranslatedLabel(tutorialButton.Owner(), "Label", kTutorialButton);
    tutorialButton.onPress.Add(firstRun, &CheckIfOpen::OpenTutorial);

    // The start step decides whether the language panel shows; the tutorial panel waits
    // for a language choice or the tutorial control.
    SceneObject& languagePanel = canvas.AddChild("LanguagePanel");
    languagePanel.Hide();
    AddTranslatedLabel(languagePanel, "Prompt", kLanguagePrompt);
    const Ref<Dropdown> dropdownRef(dropdown);
    for (size_t i = 0; i < kLanguageControls.size(); ++i) {
        const std::string code(kLanguageCodes[i]);
        const int index = static_cast<int>(i);
        Button& control = AddControl(languagePanel, kLanguageControls[i].object);
        control.Owner().AddChild("Label").AddComponent<TextLabel>(kLanguageControls[i].nativeName);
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
    AddTranslatedLabel(tutorialPanel, "Text", kTutorialText);
    Button& close = AddControl(tutorialPanel, "Close");
    AddTranslatedLabel(close.Owner(), "Label", kClose);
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
