#pragma once

#include <cstdint>
#include <string>

#include <optional>

#include "platform/FileSystem.h"
#include "platform/Json.h"

namespace wf {

class Engine;

// The settings file as read, shared by every translated label of an engine. Each label
// follows the file on every frame; reading and parsing it once per label would cost a file
// open per label, and reading it every frame would cost the file's size every frame. So
// the file is read again only when it changes: when the app writes or moves it
// (SettingsFile counts those) or, checked once per frame, when its stamp (size, time,
// identity) differs from the one read, as after a write by someone else. No label ever
// shows a language older than the file.
class SettingsFrameRead {
  public:
    struct Snapshot {
        std::string text;
        Json object = Json::object();
        // The file's "Language", or empty text when it holds none.
        std::string language;
        // Counts the reads: a reader that has seen this number has seen the file as it
        // is, without comparing its text.
        uint64_t version = 0;
    };

    // The engine's shared read, made on first use; it lives as long as the engine.
    static SettingsFrameRead& Of(Engine& engine);

    // The settings file as it is in this frame, or nullptr when there is no readable
    // file (a broken one is moved aside by the read, see SettingsFile::Load).
    const Snapshot* Get(Engine& engine);

    // How many times the file has actually been read (diagnostics and tests).
    uint64_t Reads() const { return reads_; }
    // The settings file's path, once the first Get has run.
    const std::string& Path() const { return path_; }

  private:
    bool fresh_ = false;
    uint64_t frame_ = 0;
    uint64_t writes_ = 0;
    bool present_ = false;
    std::optional<FileSystem::Stamp> stamp_;
    uint64_t reads_ = 0;
    std::string path_;
    Snapshot snapshot_;
};

}  // namespace wf
