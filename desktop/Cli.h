#pragma once

#include <string>
#include <vector>

#include "desktop/CommandLine.h"

namespace wf::host {

// The `wayfable` command: reads its line and runs the sub-command. Returns the exit
// status.
int RunCli(int argc, char** argv);

// "wayfable 0.1", as --version prints it.
std::string VersionLine();

// Every sub-command of the line with its options, from the definitions the line is read
// with (for the manual page's test).
std::vector<CommandLine::CommandInfo> CliCommands();

}  // namespace wf::host
