#include "backends/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <new>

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

namespace {

std::atomic<bool (*)()> readStopCheck{nullptr};

// Closes a descriptor when the read ends, however it ends.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Large enough that a read costs few system calls, small enough that a stop is seen soon.
constexpr size_t kReadPiece = 1u << 20;

std::string Quote(const std::string& path) {
    return "\"" + path + "\"";
}

// Throws with the message "\"PATH\" REASON".
[[noreturn]] void FailRead(FileReadError::Kind kind, const std::string& path,
                           const std::string& reason) {
    throw FileReadError(kind, Quote(path) + " " + reason, reason);
}
[[noreturn]] void FailMissing(const std::string& path) {
    throw FileReadError(FileReadError::Kind::Missing, "Could not find file " + Quote(path),
                        "does not exist");
}
[[noreturn]] void FailUnreadable(const std::string& path) {
    throw FileReadError(FileReadError::Kind::Unreadable, "Could not read file " + Quote(path),
                        "cannot be read");
}

// Refuses what is not a regular file, or one larger than the limit.
void RequireReadable(const struct stat& st, const std::string& path, uint64_t maxBytes) {
    using Kind = FileReadError::Kind;
    if (S_ISDIR(st.st_mode)) {
        FailRead(Kind::Folder, path, "is a folder, not a file");
    }
    if (!S_ISREG(st.st_mode)) {
        FailRead(Kind::NotRegular, path, "is not a regular file");
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        FailRead(Kind::TooBig, path,
                 "is " + std::to_string(st.st_size) + " bytes, more than the " +
                     std::to_string(maxBytes) + " that may be read");
    }
}

std::string ReadOpened(int fd, const std::string& path, uint64_t maxBytes, uint64_t sizeNow) {
    using Kind = FileReadError::Kind;
    std::string text;
    // The size the file has now, and one byte more to see that it ends there.
    text.reserve(static_cast<size_t>(std::min<uint64_t>(sizeNow, maxBytes) + 1));
    while (true) {
        if (bool (*stop)() = readStopCheck.load(); stop != nullptr && stop()) {
            FailRead(Kind::Stopped, path, "was not read to its end: a stop was asked for");
        }
        const size_t have = text.size();
        // At most one byte past the limit, which is enough to know it was passed; and
        // while the file is as long as it was, no more than the room reserved for it.
        const uint64_t left = maxBytes - have;
        size_t piece = left >= kReadPiece ? kReadPiece : static_cast<size_t>(left) + 1;
        if (text.capacity() > have) {
            piece = std::min(piece, text.capacity() - have);
        }
        text.resize(have + piece);
        const ssize_t n = ::read(fd, text.data() + have, piece);
        if (n < 0) {
            text.resize(have);
            if (errno == EINTR) {
                continue;
            }
            FailUnreadable(path);
        }
        text.resize(have + static_cast<size_t>(n));
        if (text.size() > maxBytes) {
            FailRead(Kind::TooBig, path,
                     "holds more than the " + std::to_string(maxBytes) + " bytes that may be read");
        }
        if (n == 0) {
            return text;
        }
    }
}

}  // namespace

std::string ReadWholeFile(const std::string& path, uint64_t maxBytes) {
    using Kind = FileReadError::Kind;
    // A first look by name, so that what is not a regular file is not even opened (opening
    // some devices has effects of its own).
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            FailMissing(path);
        }
        FailUnreadable(path);
    }
    RequireReadable(st, path, maxBytes);
    // Without O_NONBLOCK, a named pipe put in the file's place since would hold the open
    // until a writer came.
    Descriptor file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) {
        if (errno == ENOENT) {
            FailMissing(path);
        }
        FailUnreadable(path);
    }
    if (::fstat(file.fd, &st) != 0) {
        FailUnreadable(path);
    }
    RequireReadable(st, path, maxBytes);
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        FailUnreadable(path);
    }
    try {
        return ReadOpened(file.fd, path, maxBytes, static_cast<uint64_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        throw FileReadError(Kind::OutOfMemory, "out of memory while reading " + Quote(path),
                            "could not be read: out of memory");
    }
}

void SetReadStopCheck(bool (*check)()) {
    readStopCheck.store(check);
}

}  // namespace wf
