#include "app/CheckIfOpen.h"

#include "app/LanguageCode.h"
#include "app/SettingsFile.h"
#include "app/SettingsStore.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"

namespace wf {

void CheckIfOpen::OnStart() {
    Engine& engine = GetEngine();
    isLangSel = 0;
    tutorialWatched = 0;
    path = SettingsFile::PathIn(engine.Files());

    if (SettingsStore::Of(engine).Load(engine, path, jsonString, savedJson)) {
        isLangSel = ReadInt(savedJson, SettingsFile::kSelectedLanguage);
        if (isLangSel == 1) {
            language = ReadText(savedJson, SettingsFile::kLanguage);
            languagePanel->Hide();
        } else {
            languagePanel->Show();
        }
    } else {
        // First run (or the cache was cleared, or a broken file was moved aside). A phone
        // that cannot store anything still gets the panel: the store keeps the choice in
        // memory for this run.
        SettingsStore::Of(engine).SetPreference(engine, kLanguagePreference, language);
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
    SettingsStore::Of(engine).SetPreference(engine, kLanguagePreference, lang);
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
    if (SettingsStore::Of(engine).Load(engine, path, jsonString, savedJson)) {
        tutorialWatched = ReadInt(savedJson, SettingsFile::kWatchedTutorial);
        // The language dropdown writes the file too: the language it holds is the one the
        // traveller chose last, which the rewrite below keeps.
        const std::string chosen = ReadText(savedJson, SettingsFile::kLanguage);
        if (IsLanguageCode(chosen)) {
            language = chosen;
        }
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
    SettingsStore::Of(GetEngine()).Save(GetEngine(), path, savedJson);
}

}  // namespace wf
