#pragma once

#include <exception>
#include <string>
#include <vector>

#include "host/ScriptCommands.h"

namespace wf::host {

// One line of a run script, split into words; "double quotes" keep spaces in a word.
struct ScriptLine {
    int number = 0;
    std::vector<std::string> words;
};

// Splits a script into its lines; blank lines and lines starting with '#' are skipped.
// Throws ScriptError for an unterminated quote.
std::vector<ScriptLine> ParseScript(const std::string& text);

// Runs a script against a simulated phone, writing the transcript. Throws ScriptError
// prefixed with "<scriptName>:<line>: ".
void RunScript(const std::string& text, const std::string& scriptName, ScriptContext& context,
               const CommandTable& commands);

// What a failure says to the user: its message, or "out of memory" for std::bad_alloc,
// whose own text ("std::bad_alloc") means nothing to a user.
std::string FailureText(const std::exception& e);

}  // namespace wf::host
