#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Json.h"

namespace wf {

class Engine;

// The writes of the first-run and language flow (the settings file and the "Language"
// preference), shared by an engine's components. When the phone's storage refuses one (a
// full disk, a read-only folder), the app carries on from memory: the preference store
// keeps the value for this run, the settings object is held here, and every reader of the
// settings (Load below, the labels' shared read) sees the held object until a later write
// reaches the file. The first refusal of an engine's run logs one error that names the
// file; later ones add nothing, so a phone that stays full does not fill the log.
class SettingsStore {
  public:
    struct Held {
        std::string path;
        std::string text;  // the object's compact text, as the file would hold it
        Json object = Json::object();
    };

    // The engine's store, made on first use; it lives as long as the engine.
    static SettingsStore& Of(Engine& engine);

    // The settings as this run knows them: the held object when a write of `path` was
    // refused, else the file through SettingsFile::Load. A broken file that cannot even be
    // moved aside counts as a refused write: the run goes on as on a first run and never
    // writes that file, so that the broken one is not replaced unseen.
    bool Load(Engine& engine, const std::string& path, std::string& text, Json& object);
    // Replaces the settings file; on a refusal the object is held in memory instead.
    void Save(Engine& engine, const std::string& path, const Json& object);
    // Stores a preference; on a refusal the store keeps it for this run.
    void SetPreference(Engine& engine, const std::string& key, const std::string& value);

    // The settings held in memory for `path`, or nullptr when the file is current.
    const Held* HeldFor(const std::string& path) const;
    // How many writes the storage refused in this run.
    uint64_t Refusals() const { return refusals_; }

  private:
    void Refused(Engine& engine, const std::string& why);

    std::optional<Held> held_;
    // A broken settings file could not be moved aside: it is not written in this run.
    bool keepFile_ = false;
    uint64_t refusals_ = 0;
};

}  // namespace wf
