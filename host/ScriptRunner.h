#pragma once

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

}  // namespace wf::host
