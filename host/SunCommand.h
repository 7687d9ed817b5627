#pragma once

#include <cstdio>

namespace wf::host {

// `wayfable sun --time T --lat LAT --lon LON [--heading DEG] [--json]`: where the sun
// stands at an instant and place, and how the story scene's light is turned for it when
// the phone faced `--heading` (degrees from true north, 0 by default) at start. `argv`
// starts after "sun". Returns 0, or 2 with one error line on `err` for a missing option,
// an unreadable time or a value that is not a number in range.
int RunSunCommand(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace wf::host
