// Ctrl-C (SIGINT) and SIGTERM end a run between its lines: its temporary phone folder is
// removed and the status is 128 plus the signal. The run goes on in a forked child; the
// signal is sent once the child's transcript says the run has begun.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/AtomicFile.h"
#include "desktop/Cli.h"
#include "tests/support/SceneFixture.h"

namespace wf::host {
namespace {

namespace fs = std::filesystem;

TEST(CliStop, SignalEndsTheRunAndRemovesItsTemporaryPhone) {
    test::TempDir temp;
    const std::string script = temp.File("long.wfs");
    {
        // Far more lines than the run gets through before the signal.
        std::ofstream out(script);
        out << "start\necho ready\n";
        for (int i = 0; i < 30000; ++i) {
            out << "frames 1\n";
        }
    }
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        const std::string errors = temp.File("stderr-" + std::to_string(signal));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, 2);
            ::close(err);
            std::setvbuf(stdout, nullptr, _IOLBF, 0);
            std::string a0 = "wayfable", a1 = "run", a2 = script;
            char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
            const int status = RunCli(3, argv);
            std::fflush(nullptr);
            ::_exit(status);
        }
        ::close(fds[1]);
        std::string transcript;
        char buffer[4096];
        while (transcript.find("ready") == std::string::npos) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            transcript.append(buffer, static_cast<size_t>(n));
        }
        ASSERT_NE(transcript.find("ready"), std::string::npos) << transcript;
        // The phone of the run is there while it runs.
        const fs::path phone =
            fs::temp_directory_path() / ("wayfable-device-" + std::to_string(child));
        EXPECT_TRUE(fs::is_directory(phone));
        ASSERT_EQ(::kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(fds[0]);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_FALSE(fs::exists(phone));
        const std::string said = ReadWholeFile(errors);
        EXPECT_EQ(said.rfind("wayfable run: ", 0), 0u) << said;
        EXPECT_NE(said.find(signal == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
    // The handlers are put back when a run ends.
    std::ofstream(temp.File("short.wfs")) << "start\n";
    std::string a0 = "wayfable", a1 = "run", a2 = temp.File("short.wfs");
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunCli(3, argv), 0);
    ::testing::internal::GetCapturedStdout();
    struct sigaction now {};
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace wf::host
