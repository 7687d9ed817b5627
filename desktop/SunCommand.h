#pragma once

#include <cstdio>

#include "platform/Clock.h"

namespace CLI {
class App;
}

namespace wf::host {

class CommandLine;

// What `wayfable sun` is asked: an instant, a place and the heading the phone faced at
// start (degrees from true north).
struct SunOptions {
    LocalDateTime time;
    double lat = 0.0;
    double lon = 0.0;
    double heading = 0.0;
    bool json = false;
};

// Adds `sun --time T --lat LAT --lon LON [--heading DEG] [--json]` to the command line;
// its options fill `options`.
CLI::App& AddSunCommand(CommandLine& line, SunOptions& options);

// Where the sun stands at the instant and place, and how the story scene's light is turned
// for it; returns 0.
int RunSun(const SunOptions& options, std::FILE* out);

// `wayfable sun` alone: `argv` starts after "sun". Returns 0, or 2 with one error line on
// `err` for a missing option, an unreadable time or a value that is not a number in range.
int RunSunCommand(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace wf::host
