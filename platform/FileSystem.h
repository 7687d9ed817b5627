#pragma once

#include <string>
#include <vector>

namespace wf {

// Whole-file access and the app's temporary cache folder. Paths are full paths.
// Failures throw PlatformError with a message that names the file.
class FileSystem {
  public:
    virtual ~FileSystem() = default;
    // The temporary cache folder, without a trailing separator.
    virtual std::string CachePath() const = 0;
    virtual bool Exists(const std::string& path) const = 0;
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
};

}  // namespace wf
