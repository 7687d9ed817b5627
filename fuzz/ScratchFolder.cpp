#include "fuzz/ScratchFolder.h"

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
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                            : fs::temp_directory_path();
    const fs::path path =
        base / ("wayfable-fuzz-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    path_ = path.string();
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void ScratchFolder::Empty() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(path_, ec)) {
        fs::remove_all(entry.path(), ec);
    }
}

void ScratchFolder::Write(const std::string& name, std::string_view bytes) const {
    const fs::path path = fs::path(path_) / name;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out), "the harness could not write its input to " + path.string());
}

bool ScratchFolder::SomeFileHolds(std::string_view bytes) const {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(path_, ec)) {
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
