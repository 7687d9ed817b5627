// Run scripts as `wayfable run --json` runs them, on a fresh simulated phone per input.
// A script is refused or stops with a ScriptError naming its line; nothing else may
// escape, and no JSON library message may reach the user. Lines that would leave the
// phone's folders (gpsd, tracks and recordings by path) or draw (screenshots) or run
// for longer than a few hundred frames are skipped, so that each input stays quick.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFolder.h"
#include "host/DeviceHost.h"
#include "host/ScriptRunner.h"

using namespace wf;
using namespace wf::host;

namespace {

constexpr double kMaxFrames = 300;

// Whether the harness lets the line run; arguments that do not parse are left to the
// command, which refuses them itself.
bool Allowed(const std::string& name, const CommandArgs& a, const ScriptPlan& plan) {
    // Drawing is not reading input, and it is slow.
    if (name == "screenshot" || (name == "press" && a[0].find("Screenshot") != std::string::npos)) {
        return false;
    }
    if (name == "ar") {
        return a[0] == "builtin" || a[0] == "on" || a[0] == "off";
    }
    if (name == "location") {
        return a[0] != "gpsd" && a[0] != "track";
    }
    try {
        if (name == "frames") {
            return ParseInt(a[0], "") <= kMaxFrames;
        }
        if (name == "seconds") {
            return ParseNumber(a[0], "") * plan.fps <= kMaxFrames;
        }
        if (name == "drag" && a.size() == 5) {
            return ParseInt(a[4], "") <= kMaxFrames;
        }
    } catch (const ScriptError&) {
    }
    return true;
}

CommandTable GuardedTable() {
    const CommandTable all = MakeCommandTable();
    CommandTable table;
    for (const auto& [name, command] : all.All()) {
        Command guarded = command;
        guarded.prepare = [name = name, prepare = command.prepare](
                              const CommandArgs& a, ScriptPlan& plan) -> ScriptAction {
            const bool allowed = Allowed(name, a, plan);
            ScriptAction action = prepare(a, plan);
            if (!allowed) {
                return [](ScriptContext&) {};
            }
            return action;
        };
        table.Add(std::move(guarded));
    }
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder scratch("script");
    static const CommandTable commands = GuardedTable();
    static std::FILE* sink = std::fopen("/dev/null", "w");
    scratch.Empty();
    const std::string text(fuzz::AsText(data, size));
    {
        // The transcript outlives the phone, whose ending may still log.
        Transcript transcript(sink, true);
        DeviceHost host(
            {scratch.File("cache"), scratch.File("prefs.json"), scratch.File("pictures")},
            fuzz::ContentRoot());
        host.SetLogSink([&](const LogEntry& e) { transcript.LogLine(e); });
        ScriptContext context(host, transcript);
        try {
            RunScript(text, "fuzz.wfs", context, commands);
        } catch (const ScriptError& e) {
            const std::string message = e.what();
            fuzz::Require(message.rfind("fuzz.wfs:", 0) == 0,
                          "a script error does not name the script: " + message);
            // Unless the script itself holds the library's marker and the error quotes it.
            fuzz::Require(message.find("[json.exception.") == std::string::npos ||
                              text.find("[json.exception.") != std::string::npos,
                          "a JSON library message reaches the user: " + message);
        }
    }
    return 0;
}
