#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace wf::test {

// Runs `work` in a forked child that an alarm ends after `seconds`, so that a call which
// blocks (an open of a pipe that waits for a writer) fails its test instead of hanging the
// run. Returns what `work` returned, or nothing when the child did not end by itself in
// time, or crashed; `how` then says which.
inline std::optional<std::string> RunInBoundedChild(const std::function<std::string()>& work,
                                                    unsigned seconds, std::string* how = nullptr) {
    int fds[2];
    if (::pipe(fds) != 0) {
        if (how != nullptr) {
            *how = "no pipe for the child";
        }
        return std::nullopt;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::alarm(seconds);
        const std::string result = work();
        size_t written = 0;
        while (written < result.size()) {
            const ssize_t n = ::write(fds[1], result.data() + written, result.size() - written);
            if (n <= 0) {
                ::_exit(3);
            }
            written += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[4096];
    while (child > 0) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        result.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        if (how != nullptr) {
            *how = "no child could be started";
        }
        return std::nullopt;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return result;
    }
    if (how != nullptr) {
        *how = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM
                   ? "still waiting after " + std::to_string(seconds) + " seconds"
                   : "the child ended with status " + std::to_string(status);
    }
    return std::nullopt;
}

}  // namespace wf::test
