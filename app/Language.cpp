#include "app/Language.h"

#include <algorithm>

#include "app/LanguageCode.h"
#include "app/SettingsFile.h"
#include "app/SettingsStore.h"
#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/Preferences.h"

namespace wf {

void Language::OnStart() {
    Engine& engine = GetEngine();
    Log& log = engine.GetLog();
    path = SettingsFile::PathIn(engine.Files());
    dropdown = Ref<Dropdown>(Owner().GetComponent<Dropdown>());

    SettingsStore& store = SettingsStore::Of(engine);
    if (!store.Load(engine, path, jsonString, savedJson)) {
        // Before the first-run flow has written the file there is no language to show:
        // the dropdown and the preference keep what they have.
        log.Warning("The language dropdown found no readable settings file \"" + path +
                    "\"; its selection stays as it is");
        return;
    }
    defaultLanguage = ReadText(savedJson, SettingsFile::kLanguage);
    log.Info("Settings " + jsonString + ", language \"" + defaultLanguage + "\"");
    log.Info("Dropdown language \"" + defaultLanguage + "\", settings file language \"" +
             ReadText(savedJson, SettingsFile::kLanguage) + "\"");

    Preferences& prefs = engine.Prefs();
    // An empty value would count as a stored preference and block the file's language on
    // every later start, so only a real value is stored.
    if (!prefs.HasKey(kLanguagePreference) && !defaultLanguage.empty()) {
        store.SetPreference(engine, kLanguagePreference, defaultLanguage);
    }
    if (dropdown && prefs.HasKey(kLanguagePreference)) {
        const auto it = std::find(languages.begin(), languages.end(), defaultLanguage);
        dropdown->SetSelectedIndex(
            it == languages.end() ? -1 : static_cast<int>(std::distance(languages.begin(), it)));
        log.Info("Dropdown shows \"" + defaultLanguage + "\"");
    }
}

void Language::SetLanguage() {
    Engine& engine = GetEngine();
    const int index = dropdown->SelectedIndex();
    if (index < 0 || static_cast<size_t>(index) >= languages.size()) {
        engine.GetLog().Warning("The language dropdown's selection " + std::to_string(index) +
                                " names no language; nothing was saved");
        return;
    }
    const std::string& code = languages[static_cast<size_t>(index)];
    SettingsStore& store = SettingsStore::Of(engine);
    store.SetPreference(engine, kLanguagePreference, code);
    if (path.empty()) {
        path = SettingsFile::PathIn(engine.Files());
    }
    savedJson = SettingsFile::LanguageOnlyObject(code);
    store.Save(engine, path, savedJson);
}

}  // namespace wf
