#pragma once

namespace wf::host {

// The `wayfable` command: dispatches to its sub-commands. Returns the exit status.
int RunCli(int argc, char** argv);

}  // namespace wf::host
