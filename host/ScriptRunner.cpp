#include "host/ScriptRunner.h"

#include <sstream>

namespace wf::host {

std::vector<ScriptLine> ParseScript(const std::string& text) {
    std::vector<ScriptLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        ScriptLine line{number, {}};
        std::string word;
        bool inWord = false;
        bool quoted = false;
        for (size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (quoted) {
                if (c == '"') {
                    quoted = false;
                } else if (c == '\\' && i + 1 < raw.size() &&
                           (raw[i + 1] == '"' || raw[i + 1] == '\\')) {
                    word += raw[++i];
                } else {
                    word += c;
                }
            } else if (c == '"') {
                quoted = true;
                inWord = true;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                if (inWord) {
                    line.words.push_back(std::move(word));
                    word.clear();
                    inWord = false;
                }
            } else if (c == '#' && !inWord) {
                break;
            } else {
                word += c;
                inWord = true;
            }
        }
        if (quoted) {
            throw ScriptError(std::to_string(number) + ": unterminated quote");
        }
        if (inWord) {
            line.words.push_back(std::move(word));
        }
        if (!line.words.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

void RunScript(const std::string& text, const std::string& scriptName, ScriptContext& context,
               const CommandTable& commands) {
    std::vector<ScriptLine> lines;
    try {
        lines = ParseScript(text);
    } catch (const ScriptError& e) {
        throw ScriptError(scriptName + ":" + e.what());
    }
    // Check every line before running any, so a typo at the end does not waste a run.
    for (const auto& line : lines) {
        const Command* command = commands.Find(line.words.front());
        const auto prefix = scriptName + ":" + std::to_string(line.number) + ": ";
        if (command == nullptr) {
            throw ScriptError(prefix + "unknown command \"" + line.words.front() + "\"");
        }
        const size_t args = line.words.size() - 1;
        if (args < command->minArgs || args > command->maxArgs) {
            throw ScriptError(prefix + "usage: " + command->usage);
        }
    }
    for (const auto& line : lines) {
        const Command* command = commands.Find(line.words.front());
        const CommandArgs args(line.words.begin() + 1, line.words.end());
        try {
            command->run(context, args);
        } catch (const ScriptError& e) {
            throw ScriptError(scriptName + ":" + std::to_string(line.number) + ": " + e.what());
        } catch (const std::exception& e) {
            throw ScriptError(scriptName + ":" + std::to_string(line.number) + ": " + e.what());
        }
    }
}

}  // namespace wf::host
