#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/Json.h"
#include "platform/Preferences.h"

namespace wf {

// Preferences kept in a JSON file of text members. Every change rewrites the file
// atomically; when that write fails (a full disk, a read-only folder) the change is kept
// in memory for the rest of the run and the failure is thrown. A file that cannot be read as a JSON
// object, or is far larger than a store of a few short texts, is moved aside as "<file>.broken" (a
// later one as
// "<file>.broken.2" and so on, see FileSystem::AsideName) and the store starts empty;
// Problem() says what happened so that the host can log it.
class FilePreferences : public Preferences {
  public:
    static constexpr uintmax_t kMaxBytes = 1024u * 1024u;

    explicit FilePreferences(std::string path);

    bool HasKey(const std::string& key) const override;
    std::string GetString(const std::string& key) const override;
    void SetString(const std::string& key, const std::string& value) override;

    const std::string& Problem() const { return problem_; }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    Json values_ = Json::object();
    std::string problem_;
};

// Preferences held in memory, for tests and runs that must leave nothing behind.
class MemoryPreferences : public Preferences {
  public:
    bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
    std::string GetString(const std::string& key) const override;
    void SetString(const std::string& key, const std::string& value) override {
        values_[key] = value;
    }
    void Clear() { values_.clear(); }

  private:
    std::map<std::string, std::string> values_;
};

}  // namespace wf
