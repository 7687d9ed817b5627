#include "tests/support/GpsfakeDaemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace wf::test {

namespace {

constexpr auto kListenDeadline = std::chrono::seconds(30);

// A port on the loopback that nothing listens on at the moment of asking.
std::string FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    std::string port;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = std::to_string(ntohs(address.sin_port));
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

bool Accepts(const std::string& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

std::string FindProgram(const std::string& name, const std::string& extraFolders) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(std::string(path ? path : "") + ":" + extraFolders);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// The watchdog: a process group of its own, with gpsfake (and the gpsd that gpsfake
// starts) in it. It ends the whole group when the lifeline closes or gpsfake gives up.
[[noreturn]] void RunWatchdog(const int lifeline[2], int devNull, int out, char* const argv[]) {
    ::setpgid(0, 0);
    ::close(lifeline[1]);
    const pid_t gpsfake = ::fork();
    if (gpsfake == 0) {
        ::dup2(devNull, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    for (;;) {
        pollfd end{lifeline[0], POLLIN, 0};
        if (::poll(&end, 1, 100) > 0) {
            break;
        }
        int status = 0;
        if (gpsfake < 0 || ::waitpid(gpsfake, &status, WNOHANG) == gpsfake) {
            break;
        }
    }
    ::kill(0, SIGKILL);
    ::_exit(0);
}

}  // namespace

std::string GpsfakeDaemon::Program() {
    const std::string gpsfake = FindProgram("gpsfake", "");
    return gpsfake.empty() || FindProgram("gpsd", "/usr/sbin:/sbin").empty() ? std::string()
                                                                             : gpsfake;
}

std::string GpsfakeDaemon::Start(const std::string& log, const std::string& output) {
    Stop();
    const std::string gpsfake = Program();
    if (gpsfake.empty()) {
        return "gpsfake or gpsd is not installed";
    }
    port_ = FreePort();
    if (port_.empty()) {
        return "cannot find a free port";
    }
    output_ = output;
    std::vector<std::string> args = {gpsfake, "-q", "-c", "0.05", "-P", port_, log};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    // Everything the child needs is made before fork(): after it, in a process with
    // threads, only async-signal-safe calls are allowed.
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int lifeline[2];
    if (devNull < 0 || out < 0 || ::pipe2(lifeline, O_CLOEXEC) != 0) {
        return "cannot make the daemon's files";
    }
    watchdog_ = ::fork();
    if (watchdog_ == 0) {
        RunWatchdog(lifeline, devNull, out, argv.data());
    }
    ::close(lifeline[0]);
    ::close(devNull);
    ::close(out);
    lifeline_ = lifeline[1];
    if (watchdog_ < 0) {
        return "cannot fork";
    }

    // gpsd says nothing when it starts listening: try the port until it answers, and stop
    // at once if gpsfake gave up.
    const auto deadline = std::chrono::steady_clock::now() + kListenDeadline;
    while (!Accepts(port_)) {
        int status = 0;
        if (::waitpid(watchdog_, &status, WNOHANG) == watchdog_) {
            watchdog_ = -1;
            return "gpsfake ended before gpsd listened: " + Output();
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return "gpsd did not listen on port " + port_ + ": " + Output();
        }
        ::poll(nullptr, 0, 20);  // a pause between attempts, not a measure of anything
    }
    return {};
}

void GpsfakeDaemon::Stop() {
    if (lifeline_ >= 0) {
        ::close(lifeline_);
        lifeline_ = -1;
    }
    if (watchdog_ > 0) {
        ::kill(-watchdog_, SIGKILL);  // the watchdog leads the group
        int status = 0;
        ::waitpid(watchdog_, &status, 0);
        watchdog_ = -1;
    }
}

std::string GpsfakeDaemon::Output() const {
    std::ifstream in(output_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace wf::test
