#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/Cli.h"

namespace wf::host {

// What a `wayfable` command line did: its status and what it printed.
struct CliOutcome {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs `wayfable ARGS...` in this process, capturing standard output and error.
inline CliOutcome Wayfable(std::vector<std::string> args) {
    args.insert(args.begin(), "wayfable");
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    CliOutcome outcome;
    outcome.status = RunCli(static_cast<int>(argv.size()), argv.data());
    outcome.out = ::testing::internal::GetCapturedStdout();
    outcome.err = ::testing::internal::GetCapturedStderr();
    return outcome;
}

// `text` with every `from` in it replaced by `to` (a temporary folder's path in what a
// command printed, say).
inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace wf::host
