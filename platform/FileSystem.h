#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wf {

// Whole-file access and the app's temporary cache folder. Paths are full paths.
// Failures throw PlatformError with a message that names the file.
class FileSystem {
  public:
    // One version of a file. A reader that keeps what it read rereads only when the stamp
    // changes: a write through a temporary sibling gives the file a new identity, and an
    // edit in place a new size or modification time.
    struct Stamp {
        uint64_t size = 0;
        int64_t modifiedNanoseconds = 0;
        uint64_t identity = 0;
        bool operator==(const Stamp&) const = default;
    };

    // No file of the app comes near this; ReadText refuses a larger one before reading it.
    static constexpr uint64_t kMaxReadBytes = 16u * 1024u * 1024u;
    // How many broken copies of one file are kept aside (see AsideName).
    static constexpr int kMaxAsideCopies = 10;

    virtual ~FileSystem() = default;
    // The temporary cache folder, without a trailing separator.
    virtual std::string CachePath() const = 0;
    // True for a regular file (a folder is not a file).
    virtual bool Exists(const std::string& path) const = 0;
    // The stamp of a regular file; nothing when there is none at the path.
    virtual std::optional<Stamp> StampOf(const std::string& path) const = 0;
    // Throws for a missing file, a folder, or a file larger than kMaxReadBytes.
    virtual std::string ReadText(const std::string& path) const = 0;
    // Creates or replaces the file whole: the text goes to a temporary sibling that is
    // flushed and renamed over the old file, so a crash never leaves a torn file.
    virtual void WriteText(const std::string& path, const std::string& text) = 0;
    // Moves a file aside (for example a broken settings file), replacing `to`.
    virtual void Rename(const std::string& from, const std::string& to) = 0;
    virtual void Remove(const std::string& path) = 0;
    virtual void CreateDirectories(const std::string& path) = 0;
    // File names (not paths) in a folder, sorted; empty when the folder is missing.
    virtual std::vector<std::string> List(const std::string& folder) const = 0;

    // Where a broken file is moved so that nothing is lost: "<path>.broken", or when that
    // is taken "<path>.broken.2" and so on. Once kMaxAsideCopies are kept, the last one is
    // replaced: the first broken copies and the latest one stay, and a file that breaks on
    // every start cannot fill the folder.
    static std::string AsideName(const std::string& path,
                                 const std::function<bool(const std::string&)>& exists);
};

}  // namespace wf
