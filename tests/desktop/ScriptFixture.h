#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "desktop/ScriptRunner.h"
#include "tests/support/SceneFixture.h"

namespace wf::host::test {

// The real clock of `location wait-fix` for tests: a counter that its sleeps advance, so
// that no test waits.
struct FakeWall {
    double now = 0.0;
    int sleeps = 0;
    WallClock Clock() {
        return {[this] { return now; },
                [this](double seconds) {
                    now += seconds;
                    ++sleeps;
                }};
    }
};

// Runs scripts against a simulated phone in a temporary folder and keeps the transcript.
class ScriptFixture : public ::testing::Test {
  protected:
    ScriptFixture()
        : out_(std::tmpfile()),
          host_({temp_.File("cache"), temp_.File("prefs.json"), temp_.File("pictures")},
                DefaultContentRoot()) {}
    ~ScriptFixture() override { std::fclose(out_); }

    // Runs a script and returns the whole transcript so far.
    std::string Run(const std::string& script, bool json = false) {
        Transcript transcript(out_, json);
        host_.SetLogSink([&](const LogEntry& e) { transcript.LogLine(e); });
        ScriptContext context(host_, transcript);
        if (wall_.now) {
            context.SetWallClock(wall_);
        }
        context.SetStopCheck(stop_);
        RunScript(script, "test.wfs", context, MakeCommandTable());
        return Output();
    }
    std::string Output() {
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, out_)) > 0) {
            text.append(buffer, n);
        }
        return text;
    }
    // The script fault a script stops with, or "(no error)".
    std::string ErrorOf(const std::string& script) {
        try {
            Run(script);
        } catch (const ScriptError& e) {
            return e.what();
        }
        return "(no error)";
    }

    wf::test::TempDir temp_;
    // The runs' real clock (unset: the system's) and stop check (unset: none).
    WallClock wall_;
    std::function<bool()> stop_;
    std::FILE* out_;
    DeviceHost host_;
};

}  // namespace wf::host::test
