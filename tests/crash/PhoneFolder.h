#pragma once

#include <map>
#include <string>
#include <vector>

namespace wf::crash {

// The simulated phone's folder of `wayfable run --device DIR`, as the crash test reads it
// between runs: which files are there, whether each is whole, and what does not belong.
class PhoneFolder {
  public:
    explicit PhoneFolder(std::string root) : root_(std::move(root)) {}

    const std::string& Root() const { return root_; }
    std::string SettingsPath() const { return "cache/cachedinfo.json"; }
    std::string PreferencesPath() const { return "preferences.json"; }
    std::string AlbumPath() const { return "pictures/DCIM/Way Fable"; }

    // Every file below the folder: its path relative to the folder and its bytes.
    std::map<std::string, std::string> Snapshot() const;

    // Whether bytes are a whole file of their kind: the settings file as the app writes
    // it, the preference file, a picture of the album.
    static bool WholeSettings(const std::string& bytes);
    static bool WholePreferences(const std::string& bytes);
    static bool WholePicture(const std::string& bytes);

    // The files that are none of the app's own (temporaries, copies of broken files).
    static std::vector<std::string> Strangers(const std::map<std::string, std::string>& files);

  private:
    std::string root_;
};

}  // namespace wf::crash
