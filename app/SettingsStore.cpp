/*
 * Loads and saves settings through SettingsFile, and falls back to a copy in memory when a write
 * throws PlatformError. Save either writes the file and drops the held copy, or fills that copy;
 * Load looks at it before the file, so a refused change still reads back. Of hands out one store
 * per engine, which is what makes the copy and the refusal count shared.
 */
#include "app/SettingsStore.h"

#include <memory>

#include "app/SettingsFile.h"
#include "platform/Engine.h"
#include "platform/PlatformError.h"
#include "platform/Preferences.h"

namespace wf {

SettingsStore& SettingsStore::Of(Engine& engine) {
    if (auto* shared = engine.FindService<SettingsStore>()) {
        return *shared;
    }
    auto owned = std::make_shared<SettingsStore>();
    engine.ProvideService<SettingsStore>(owned.get());
    // The engine keeps its frame systems until it is destroyed: this one does no work,
    // it only holds the store for the engine's lifetime.
    engine.AddFrameSystem([owned](Engine&) {});
    return *owned;
}

bool SettingsStore::Load(Engine& engine, const std::string& path, std::string& text, Json& object) {
    if (const Held* held = HeldFor(path)) {
        text = held->text;
        object = held->object;
        return true;
    }
    // Checked after the held copy, so settings saved while the file is left alone are still seen
    // by later loads.
    if (keepFile_) {
        return false;
    }
    try {
        return SettingsFile::Load(engine.Files(), path, engine.GetLog(), text, object);
    } catch (const PlatformError& e) {
        // Only moving a broken file aside throws here.
        keepFile_ = true;
        Refused(engine, e.what());
        return false;
    }
}

void SettingsStore::Save(Engine& engine, const std::string& path, const Json& object) {
    if (!keepFile_) {
        try {
            SettingsFile::Save(engine.Files(), path, object);
            // The file now holds the newest settings; a copy left here would keep hiding it from
            // Load.
            held_.reset();
            return;
        } catch (const PlatformError& e) {
            Refused(engine, e.what());
        }
    }
    held_ = Held{path, ToCompactText(object), object};
}

void SettingsStore::SetPreference(Engine& engine, const std::string& key,
                                  const std::string& value) {
    try {
        engine.Prefs().SetString(key, value);
    } catch (const PlatformError& e) {
        Refused(engine, e.what());
    }
}

const SettingsStore::Held* SettingsStore::HeldFor(const std::string& path) const {
    return held_ && held_->path == path ? &*held_ : nullptr;
}

void SettingsStore::Refused(Engine& engine, const std::string& why) {
    // The count rises on each call, but only the call that finds it at 0 logs.
    if (refusals_++ == 0) {
        engine.GetLog().Error("The phone's storage cannot be written (" + why +
                              "); the app goes on with its settings in memory, and choices "
                              "made now are not kept after it ends");
    }
}

}  // namespace wf
