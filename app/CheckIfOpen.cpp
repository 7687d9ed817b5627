#include "app/CheckIfOpen.h"

#include "app/LanguageCode.h"
#include "app/SettingsFile.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Preferences.h"

namespace wf {

void CheckIfOpen::OnStart() {
    Engine& engine = GetEngine();
    isLangSel = 0;
    tutorialWatched = 0;
    path = SettingsFile::PathIn(engine.Files());

    if (SettingsFile::Load(engine.Files(), path, engine.GetLog(), jsonString, savedJson)) {
        isLangSel = ReadInt(savedJson, SettingsFile::kSelectedLanguage);
        if (isLangSel == 1) {
            language = ReadText(savedJson, SettingsFile::kLanguage);
            languagePanel->Hide();
        } else {
            languagePanel->Show();
        }
    } else {
        // First run (or the cache was cleared, or a broken file was moved aside).
        engine.Prefs().SetString(kLanguagePreference, language);
        WriteSettings(0, 0);
        languagePanel->Show();
    }
    engine.GetLog().Info(language);
}

void CheckIfOpen::SaveLanguage(const std::string& lang) {
    Engine& engine = GetEngine();
    if (!IsLanguageCode(lang)) {
        // A control wired with a wrong code must not leave an unusable language behind.
        engine.GetLog().Warning(
            "SaveLanguage: \"" + lang +
            "\" is not a language code (en, pt, es, fr, it); nothing was saved");
        return;
    }
    if (path.empty()) {
        path = SettingsFile::PathIn(engine.Files());
    }
    language = lang;
    engine.Prefs().SetString(kLanguagePreference, lang);
    // A new choice makes the tutorial due again.
    WriteSettings(0, 1);
    languagePanel->Hide();
    tutorialPanel->Show();
}

void CheckIfOpen::OpenTutorial() {
    Engine& engine = GetEngine();
    if (path.empty()) {
        path = SettingsFile::PathIn(engine.Files());
    }
    // Without a readable file the tutorial counts as not watched.
    tutorialWatched = 0;
    if (SettingsFile::Load(engine.Files(), path, engine.GetLog(), jsonString, savedJson)) {
        tutorialWatched = ReadInt(savedJson, SettingsFile::kWatchedTutorial);
    }
    if (tutorialWatched != 1) {
        WriteSettings(1, 1);
        tutorialPanel->Show();
    } else {
        tutorialPanel->Hide();
    }
}

void CheckIfOpen::WriteSettings(int watchedTutorial, int selectedLanguage) {
    savedJson = SettingsFile::FirstRunObject(watchedTutorial, language, selectedLanguage);
    SettingsFile::Save(GetEngine().Files(), path, savedJson);
}

}  // namespace wf
