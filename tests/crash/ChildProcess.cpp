/*
 * Forks and execs a program, gathers its standard output through a pipe and reaps it once. Reads
 * go through ReadSome, which appends to output_; WaitForLine keeps its place there in scanned_,
 * while ReadFor and Wait only fill the buffer. status_ stays negative until Wait has reaped the
 * child, and Kill and the destructor go by that.
 */
#include "tests/crash/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace wf::crash {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& stderrFile,
                           const std::string& folder) {
    int fds[2];
    // Both ends close at execv, but the copy dup2 puts on standard output lacks the flag and stays
    // open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        const int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) {
            ::dup2(err, STDERR_FILENO);
        }
        // Comes after the open, so a relative `stderrFile` is resolved in the parent's folder, not
        // in `folder`.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The read end reports the end of output only when no write end is open, so the parent's own
    // had to be closed.
    out_ = fds[0];
}

ChildProcess::~ChildProcess() {
    if (status_ < 0 && pid_ > 0) {
        Kill();
        Wait();
    }
    if (out_ >= 0) {
        ::close(out_);
    }
}

bool ChildProcess::ReadSome(int timeoutMs) {
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) {
        return false;
    }
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) {
        return false;
    }
    output_.append(buffer, static_cast<size_t>(n));
    return true;
}

bool ChildProcess::WaitForLine(const std::string& line, double timeoutSeconds) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        // With "a\nb\nc" buffered, a wait for "b" passes "a", matches and leaves scanned_ at 4;
        // "c" is not compared until its newline arrives.
        for (size_t eol; (eol = output_.find('\n', scanned_)) != std::string::npos;
             scanned_ = eol + 1) {
            if (output_.compare(scanned_, eol - scanned_, line) == 0) {
                scanned_ = eol + 1;
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) {
            return false;
        }
    }
}

void ChildProcess::ReadFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return;
        }
        if (!ReadSome(static_cast<int>(left.count()))) {
            // The output ended (or nothing came): wait out the rest without reading.
            std::this_thread::sleep_until(end);
            return;
        }
    }
}

void ChildProcess::Kill() {
    // Once reaped, the pid may belong to another process.
    if (pid_ > 0 && status_ < 0) {
        ::kill(pid_, SIGKILL);
    }
}

int ChildProcess::Wait() {
    if (status_ >= 0) {
        return status_;
    }
    // Drains before waitpid: a child blocked on a full pipe would never exit.
    while (ReadSome(-1)) {
    }
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
    }
    // SIGKILL is 9, so a killed child gives 137.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return status_;
}

}  // namespace wf::crash
