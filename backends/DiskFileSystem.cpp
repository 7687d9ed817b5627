/*
 * Implements file operations on the local disk, plus a cache folder that the constructor creates
 * and ClearCache empties. Other methods use the paths they are given, without tying them to that
 * folder. Exists, StampOf and List answer with false, nothing or a shorter list when the disk
 * reports an error, while Rename, Remove and CreateDirectories throw PlatformError.
 */
#include "backends/DiskFileSystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "backends/AtomicFile.h"
#include "platform/PlatformError.h"

namespace wf {

namespace fs = std::filesystem;

DiskFileSystem::DiskFileSystem(std::string cachePath) : cachePath_(std::move(cachePath)) {
    while (cachePath_.size() > 1 && cachePath_.back() == '/') {
        cachePath_.pop_back();
    }
    std::error_code ec;
    // A failure here is not reported; the object is still constructed.
    fs::create_directories(cachePath_, ec);
    // Temporaries of writes that a crash cut short are of no use to anyone.
    RemoveStaleTemporaries(cachePath_);
}

bool DiskFileSystem::Exists(const std::string& path) const {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<FileSystem::Stamp> DiskFileSystem::StampOf(const std::string& path) const {
    struct stat st {};
    // stat follows links, so a link to a regular file gets its target's stamp, and a folder gets
    // none.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    Stamp stamp;
    stamp.size = static_cast<uint64_t>(st.st_size);
    // Widened before multiplying to keep the product in 64 bits: 2 s and 5 ns give 2000000005.
    stamp.modifiedNanoseconds =
        static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // Inode numbers are unique only within one device, so the device number is mixed into the top
    // 16 bits.
    stamp.identity = static_cast<uint64_t>(st.st_ino) ^ (static_cast<uint64_t>(st.st_dev) << 48);
    return stamp;
}

std::string DiskFileSystem::ReadText(const std::string& path) const {
    return ReadWholeFile(path, kMaxReadBytes);
}

void DiskFileSystem::WriteText(const std::string& path, const std::string& text) {
    WriteFileAtomically(path, text);
}

void DiskFileSystem::Rename(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        throw PlatformError("Could not move \"" + from + "\" to \"" + to + "\": " + ec.message());
    }
}

void DiskFileSystem::Remove(const std::string& path) {
    std::error_code ec;
    // A path that does not exist sets no error, so removing it twice is fine.
    fs::remove(path, ec);
    if (ec) {
        throw PlatformError("Could not remove \"" + path + "\": " + ec.message());
    }
}

void DiskFileSystem::CreateDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) {
        throw PlatformError("Could not create folder \"" + path + "\": " + ec.message());
    }
}

std::vector<std::string> DiskFileSystem::List(const std::string& folder) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void DiskFileSystem::ClearCache() {
    std::error_code ec;
    for (fs::directory_iterator it(cachePath_, ec), end; !ec && it != end; it.increment(ec)) {
        // Removes the entries but keeps the cache folder itself for later writes.
        fs::remove_all(it->path(), ec);
    }
}

}  // namespace wf
