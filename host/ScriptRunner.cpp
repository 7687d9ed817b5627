/*
 * Turns the text of a run script into numbered lines of words and runs them against one
 * ScriptContext. RunScript works in two passes: the first looks up each command, checks its
 * argument count and prepares an action, and the second runs the actions in script order. A fault
 * in the first pass therefore stops the script before any action has run. Failures leave with the
 * script's name and line number in front.
 */
#include "host/ScriptRunner.h"

#include <new>
#include <sstream>

namespace wf::host {

// Words are built one character at a time, and quotes may open or close inside a word: press "A
// B"C # note gives the two words press and A BC.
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
                    // Inside quotes a backslash escapes only a quote or another backslash; before
                    // anything else it stays in the word. Outside quotes it is an ordinary
                    // character.
                    quoted = false;
                } else if (c == '\\' && i + 1 < raw.size() &&
                           (raw[i + 1] == '"' || raw[i + 1] == '\\')) {
                    word += raw[++i];
                } else {
                    word += c;
                }
            } else if (c == '"') {
                quoted = true;
                // Set by the quote itself, so that "" counts as an empty word instead of
                // vanishing.
                inWord = true;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                if (inWord) {
                    line.words.push_back(std::move(word));
                    word.clear();
                    inWord = false;
                }
            } else if (c == '#' && !inWord) {
                // A '#' inside a word is kept, so a#b is one word.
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
        // Lines kept here have at least one word, which RunScript relies on when it calls front().
        if (!line.words.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::string FailureText(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        return "out of memory";
    }
    return e.what();
}

void RunScript(const std::string& text, const std::string& scriptName, ScriptContext& context,
               const CommandTable& commands) {
    std::vector<ScriptLine> lines;
    try {
        lines = ParseScript(text);
    } catch (const ScriptError& e) {
        // The message already starts with the line number, so only the script's name goes in
        // front: name:3: unterminated quote.
        throw ScriptError(scriptName + ":" + e.what());
    }
    const auto prefix = [&](const ScriptLine& line) {
        return scriptName + ":" + std::to_string(line.number) + ": ";
    };
    // Every line, values included, is checked before any runs, so that a typo at the end
    // does not waste a run and a fault leaves no transcript behind.
    std::vector<ScriptAction> actions;
    actions.reserve(lines.size());
    ScriptPlan plan;
    plan.fps = context.Fps();
    for (const auto& line : lines) {
        const Command* command = commands.Find(line.words.front());
        if (command == nullptr) {
            throw ScriptError(prefix(line) + "unknown command \"" + line.words.front() + "\"");
        }
        const CommandArgs args(line.words.begin() + 1, line.words.end());
        if (args.size() < command->minArgs || args.size() > command->maxArgs) {
            throw ScriptError(prefix(line) + "usage: " + command->usage);
        }
        try {
            actions.push_back(command->prepare(args, plan));
        } catch (const std::exception& e) {
            throw ScriptError(prefix(line) + FailureText(e));
        }
    }
    // Each line added exactly one action or threw, so actions[i] belongs to lines[i].
    for (size_t i = 0; i < lines.size(); ++i) {
        try {
            context.ThrowIfStopped();
            actions[i](context);
        } catch (const ScriptStopped& e) {
            // Caught before std::exception so that a stop stays a ScriptStopped for the caller and
            // does not become a ScriptError.
            throw ScriptStopped(prefix(lines[i]) + e.what());
        } catch (const std::exception& e) {
            throw ScriptError(prefix(lines[i]) + FailureText(e));
        }
    }
}

}  // namespace wf::host
