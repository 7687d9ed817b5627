#pragma once

#include <string>

#include "platform/FileSystem.h"

namespace wf {

// Files on the local disk, with the cache folder at a given path (created on demand).
class DiskFileSystem : public FileSystem {
  public:
    explicit DiskFileSystem(std::string cachePath);

    std::string CachePath() const override { return cachePath_; }
    bool Exists(const std::string& path) const override;
    std::optional<Stamp> StampOf(const std::string& path) const override;
    std::string ReadText(const std::string& path) const override;
    void WriteText(const std::string& path, const std::string& text) override;
    void Rename(const std::string& from, const std::string& to) override;
    void Remove(const std::string& path) override;
    void CreateDirectories(const std::string& path) override;
    std::vector<std::string> List(const std::string& folder) const override;

    // Empties the cache folder, as the system may do between runs.
    void ClearCache();

  private:
    std::string cachePath_;
};

}  // namespace wf
