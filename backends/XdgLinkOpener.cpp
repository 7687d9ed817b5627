#include "backends/XdgLinkOpener.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "platform/PlatformError.h"

extern char** environ;

namespace wf {

XdgLinkOpener::~XdgLinkOpener() {
    Reap();
}

namespace {

// Whether the link is a web link: http or https, the scheme in any case.
bool IsWebLink(const std::string& url) {
    const auto scheme = url.substr(0, url.find(':'));
    return url.compare(scheme.size(), 3, "://") == 0 &&
           (strcasecmp(scheme.c_str(), "http") == 0 || strcasecmp(scheme.c_str(), "https") == 0);
}

}  // namespace

void XdgLinkOpener::Open(const std::string& url) {
    Reap();
    // The desktop's handler also opens files and runs other schemes' programs; the app's
    // links come from catalogues, so only web links go to it.
    if (!IsWebLink(url)) {
        throw PlatformError("Not opening \"" + url + "\": only http and https links are opened");
    }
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
