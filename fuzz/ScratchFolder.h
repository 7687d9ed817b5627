#pragma once

#include <string>
#include <vector>

namespace wf::fuzz {

// A folder of this process in /dev/shm (else under the system's temporary folder), for
// harnesses whose code under test reads and writes real files. Emptied before each input,
// removed when the process ends normally (its small lock file stays for the next one).
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Empty() const;
    // Writes bytes as they are (no temporary, no rename: this is the input, not the app).
    void Write(const std::string& name, std::string_view bytes) const;
    // Whether some file anywhere below the folder holds exactly these bytes.
    bool SomeFileHolds(std::string_view bytes) const;
    // Every file below the folder, as paths relative to it, sorted.
    std::vector<std::string> Files() const;

  private:
    std::string path_;
    int lock_ = -1;  // held while the process uses the folder
};

}  // namespace wf::fuzz
