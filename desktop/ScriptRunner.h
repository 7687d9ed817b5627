#pragma once

#include <exception>
#include <string>
#include <vector>

#include "desktop/ScriptCommands.h"

namespace wf::host {

// One line of a run script, split into words; "double quotes" keep spaces in a word.
struct ScriptLine {
    int number = 0;
    std::vector<std::string> words;
};

// Splits a script into its lines; blank lines and lines starting with '#' are skipped.
// Throws ScriptError for an unterminated quote.
std::vector<ScriptLine> ParseScript(const std::string& text);

// A script whose every line has been checked, values included, with what each line does.
struct PreparedScript {
    std::string name;
    std::vector<ScriptLine> lines;
    std::vector<ScriptAction> actions;  // one per line

    std::string Prefix(const ScriptLine& line) const {
        return name + ":" + std::to_string(line.number) + ": ";
    }
};

// Splits a script and prepares each line in turn from `plan` (the frame rate the run
// starts at). Throws ScriptError prefixed with "<scriptName>:<line>: "; nothing has run.
PreparedScript PrepareScript(const std::string& text, const std::string& scriptName,
                             const CommandTable& commands, ScriptPlan plan);
// Runs a prepared script's lines against a simulated phone, writing the transcript.
// Throws ScriptError (or ScriptStopped) prefixed with the line's "<scriptName>:<line>: ".
void RunPrepared(const PreparedScript& script, ScriptContext& context);
// Prepares a script at the context's frame rate and runs it.
void RunScript(const std::string& text, const std::string& scriptName, ScriptContext& context,
               const CommandTable& commands);

// What a failure says to the user: its message, or "out of memory" for std::bad_alloc,
// whose own text ("std::bad_alloc") means nothing to a user.
std::string FailureText(const std::exception& e);

}  // namespace wf::host
