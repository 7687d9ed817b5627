#include "backends/XdgLinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "platform/PlatformError.h"

extern char** environ;

namespace wf {

XdgLinkOpener::~XdgLinkOpener() {
    Reap();
}

void XdgLinkOpener::Open(const std::string& url) {
    Reap();
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        throw PlatformError("Could not open \"" + url + "\" with xdg-open: " + std::strerror(rc));
    }
    children_.push_back(pid);
}

void XdgLinkOpener::Reap() {
    std::erase_if(children_, [](int pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace wf
