#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Json.h"

namespace wf {

class Engine;
class SettingsStore;

// The settings file as read, shared by every translated label of an engine. Each label
// follows the file on every frame; reading and parsing it once per label would cost a file
// open per label, and reading it every frame would cost the file's size every frame. So
// the file is read again only when it changes: when the app writes or moves it
// (SettingsFile counts those) or, checked once per frame, when its stamp (size, time,
// identity) differs from the one read, as after a write by someone else. No label ever
// shows a language older than the file. While the phone's storage refuses the settings
// (see SettingsStore), the object held in memory stands in for the file.
//
// The labels do not look every frame: they follow the read, which once per frame, after
// the frame's components, sequences and earlier frame systems have run and before the
// frame is drawn, tells its followers when the file has been read anew. A list of ten
// thousand cards with labels on each then costs a frame nothing until the language
// changes.
class SettingsFrameRead {
  public:
    // Told of each new reading of the file (also one that found no file).
    class Follower {
      public:
        virtual void SettingsRead() = 0;

      protected:
        ~Follower() = default;

      private:
        friend class SettingsFrameRead;
        size_t followIndex_ = kNotFollowing;
        static constexpr size_t kNotFollowing = ~size_t{0};
    };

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

    // Starts or stops telling a follower of new readings; each is O(1), and following
    // twice or stopping a follower that does not follow does nothing.
    void Follow(Follower& follower);
    void Unfollow(Follower& follower);
    size_t FollowerCount() const { return followers_.size(); }

  private:
    // The frame system: reads the file if it changed and tells the followers.
    void Tell(Engine& engine);

    std::vector<Follower*> followers_;
    uint64_t toldVersion_ = 0;
    bool fresh_ = false;
    uint64_t frame_ = 0;
    uint64_t writes_ = 0;
    bool present_ = false;
    std::optional<FileSystem::Stamp> stamp_;
    uint64_t reads_ = 0;
    std::string path_;
    SettingsStore* store_ = nullptr;  // the engine's, which outlives this read
    bool fromHeld_ = false;
    Snapshot snapshot_;
};

}  // namespace wf
