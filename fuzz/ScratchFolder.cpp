#include "fuzz/ScratchFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/FuzzCheck.h"

namespace wf::fuzz {

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

ScratchFolder::ScratchFolder(const std::string& name) {
    // In memory where the system has a folder for it: the code under test flushes what it
    // writes to the disk, and on a disk that wait took most of an input's time.
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The first folder of this name that no running process holds, numbered rather than
    // named after the process: the path is part of what the code under test compares and
    // allocates, and a fuzzer's walk from a fixed seed must not differ with the process id.
    for (int i = 0; i < 1000 && lock_ < 0; ++i) {
        const fs::path path = base / ("wayfable-fuzz-" + name + "-" + std::to_string(i));
        fs::create_directories(path, ec);
        const int fd =
            ::open((path.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        lock_ = fd;
        path_ = path.string();
    }
    Require(lock_ >= 0, "the harness found no scratch folder for " + name + " in " + base.string());
    fs::remove_all(path_, ec);
    fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
    ::close(lock_);
}

void ScratchFolder::Empty() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path_, ec)) {
        fs::remove_all(entry.path(), ec);
    }
}

void ScratchFolder::Write(const std::string& name, std::string_view bytes) const {
    const fs::path path = fs::path(path_) / name;
    // The name may hold subfolders: "cache/a.json" needs "cache" made first, since opening a
    // stream creates no folders.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out), "the harness could not write its input to " + path.string());
}

bool ScratchFolder::SomeFileHolds(std::string_view bytes) const {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(path_, ec)) {
        // Sizes are compared first, so only files of the right length are read.
        if (entry.is_regular_file(ec) && entry.file_size(ec) == bytes.size() &&
            ReadAll(entry.path()) == bytes) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> ScratchFolder::Files() const {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(path_, ec)) {
        if (entry.is_regular_file(ec)) {
            files.push_back(fs::relative(entry.path(), path_, ec).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace wf::fuzz
