#include "backends/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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
}  // namespace

void WriteFileAtomically(const std::string& path, const std::string& text) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
    }
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail("Could not write file", path);
    }
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            Fail("Could not write file", path);
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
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
    if (const auto& observer = Observer()) {
        observer(path);
    }
}

void SetWriteObserver(std::function<void(const std::string& path)> observer) {
    Observer() = std::move(observer);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw PlatformError("Could not find file \"" + path + "\"");
    }
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) {
        throw PlatformError("Could not read file \"" + path + "\"");
    }
    return out.str();
}

}  // namespace wf
