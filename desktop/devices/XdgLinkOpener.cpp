#include "desktop/devices/XdgLinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "platform/PlatformError.h"
#include "platform/WebLink.h"

extern char** environ;

namespace wf {

XdgLinkOpener::~XdgLinkOpener() {
    Reap();
}

void XdgLinkOpener::Open(const std::string& url) {
    Reap();
    // The desktop's handler also opens files and runs other schemes' programs; the app's
    // links come from catalogues, so only web links go to it.
    if (!IsWebLink(url)) {
        throw PlatformError("Not opening \"" + LinkForLog(url) +
                            "\": only http and https links are opened");
    }
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        throw PlatformError("Could not open \"" + LinkForLog(url) +
                            "\" with xdg-open: " + std::strerror(rc));
    }
    children_.push_back(pid);
}

void XdgLinkOpener::Reap() {
    std::erase_if(children_, [](int pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace wf
