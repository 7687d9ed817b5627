#include "backends/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/PlatformError.h"

namespace wf {

namespace {
std::function<void(const std::string&)>& Observer() {
    static std::function<void(const std::string&)> observer;
    return observer;
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw PlatformError(what + " \"" + path + "\": " + std::strerror(errno));
}

// Flushes a folder's entries, so that a rename in it is on the disk. Best effort: some
// file systems cannot flush a folder, and the file itself is already complete.
void SyncFolder(const std::string& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Whether a process with this id runs (one we may not signal runs too).
bool ProcessRuns(long pid) {
    if (pid <= 0 || pid == static_cast<long>(::getpid())) {
        return false;  // our own: no write is in flight while a start cleans up
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Splits "<name>.tmp<digits>" into the name and the process id; false for other names.
bool SplitTemporary(const std::string& entry, std::string& name, long& pid) {
    const size_t at = entry.rfind(".tmp");
    if (at == std::string::npos || at == 0 || at + 4 == entry.size()) {
        return false;
    }
    const char* first = entry.data() + at + 4;
    const char* last = entry.data() + entry.size();
    const auto [end, ec] = std::from_chars(first, last, pid);
    if (ec != std::errc() || end != last) {
        return false;
    }
    name = entry.substr(0, at);
    return true;
}
}  // namespace

std::string TemporaryPathFor(const std::string& path) {
    const std::filesystem::path target(path);
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + string&&.
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".tmp";
    hidden += std::to_string(::getpid());
    return (target.parent_path() / hidden).string();
}

void WriteFileAtomically(const std::string& path, const std::string& text) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
    }
    // What an earlier writer of this file left when it was killed goes first: each writer
    // cleans up after its own kind, whatever folder it writes in.
    RemoveStaleTemporaries(target.has_parent_path() ? target.parent_path().string() : ".",
                           target.filename().string());
    const std::string temp = TemporaryPathFor(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail("Could not write file", path);
    }
    // Every failure from here closes the descriptor and removes the temporary.
    const auto abandon = [&](const char* what) {
        const int saved = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temp.c_str());
        errno = saved;
        Fail(what, path);
    };
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            abandon("Could not write file");
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        abandon("Could not write file");
    }
    if (::close(fd) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        Fail("Could not write file", path);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        Fail("Could not replace file", path);
    }
    SyncFolder(target.parent_path().string());
    if (const auto& observer = Observer()) {
        observer(path);
    }
}

size_t RemoveStaleTemporaries(const std::string& folder, const std::string& fileName) {
    namespace fs = std::filesystem;
    size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        std::string name;
        long pid = 0;
        if (!SplitTemporary(entry, name, pid)) {
            continue;
        }
        const bool hidden = name.front() == '.';
        if (hidden) {
            name.erase(0, 1);
        } else if (!EndsWith(name, ".json") && !EndsWith(name, ".png")) {
            continue;  // not one of ours: the visible form was only used for these
        }
        if ((!fileName.empty() && name != fileName) || ProcessRuns(pid)) {
            continue;
        }
        std::error_code removeError;
        if (fs::is_regular_file(it->path(), removeError) && fs::remove(it->path(), removeError)) {
            ++removed;
        }
    }
    return removed;
}

void SetWriteObserver(std::function<void(const std::string& path)> observer) {
    Observer() = std::move(observer);
}

std::string ReadWholeFile(const std::string& path, uint64_t maxBytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        throw PlatformError("Could not find file \"" + path + "\"");
    }
    if (S_ISDIR(st.st_mode)) {
        throw PlatformError("\"" + path + "\" is a folder, not a file");
    }
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > maxBytes) {
        throw PlatformError("\"" + path + "\" is " + std::to_string(st.st_size) +
                            " bytes, more than the " + std::to_string(maxBytes) +
                            " that may be read");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw PlatformError("Could not read file \"" + path + "\"");
    }
    // Read in pieces, so that what is not a regular file (a pipe, a device) is bounded too.
    std::string text;
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > maxBytes) {
            throw PlatformError("\"" + path + "\" holds more than the " + std::to_string(maxBytes) +
                                " bytes that may be read");
        }
    }
    if (in.bad()) {
        throw PlatformError("Could not read file \"" + path + "\"");
    }
    return text;
}

}  // namespace wf
