/*
 * Turns script text into checked actions and then runs them, in two separate passes. ParseScript
 * splits the text into words, PrepareScript looks up each line's command and binds its values, and
 * RunPrepared calls the actions in order. Lines and actions are parallel lists, so the same index
 * gives both the work and the line number for an error. Failures of a line leave as ScriptError or
 * ScriptStopped with the script's name and line in front.
 */
#include "desktop/ScriptRunner.h"

#include <new>
#include <sstream>

namespace wf::host {

// A small state machine over each line: `quoted` means inside double quotes, `inWord` means a word
// has begun even if it is still empty. So open-card "My List" 2 gives three words, and a quote may
// also start mid-word: a"b c" is the one word ab c.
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
                    // Inside quotes a backslash escapes only a quote or another backslash; before
                    // anything else it is kept as an ordinary character.
                    word += raw[++i];
                } else {
                    word += c;
                }
            } else if (c == '"') {
                quoted = true;
                // Set at the opening quote, so that "" yields an empty word instead of vanishing.
                inWord = true;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                if (inWord) {
                    line.words.push_back(std::move(word));
                    // A moved-from string has no specified content, so it is cleared before the
                    // next word.
                    word.clear();
                    inWord = false;
                }
            } else if (c == '#' && !inWord) {
                // A '#' starts a comment only between words; in a#b it is part of the word.
                break;
            } else {
                word += c;
                inWord = true;
            }
        }
        if (quoted) {
            // Starts with the bare line number, as PrepareScript puts the script's name and a
            // colon before it.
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

std::string FailureText(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        return "out of memory";
    }
    return e.what();
}

PreparedScript PrepareScript(const std::string& text, const std::string& scriptName,
                             const CommandTable& commands, ScriptPlan plan) {
    PreparedScript script;
    script.name = scriptName;
    try {
        script.lines = ParseScript(text);
    } catch (const ScriptError& e) {
        throw ScriptError(scriptName + ":" + e.what());
    }
    // Every line, values included, is checked before any runs, so that a typo at the end
    // does not waste a run and a fault leaves no transcript behind.
    script.actions.reserve(script.lines.size());
    for (const auto& line : script.lines) {
        // There is always a first word, because ParseScript drops lines without any.
        const Command* command = commands.Find(line.words.front());
        if (command == nullptr) {
            throw ScriptError(script.Prefix(line) + "unknown command \"" + line.words.front() +
                              "\"");
        }
        const CommandArgs args(line.words.begin() + 1, line.words.end());
        if (args.size() < command->minArgs || args.size() > command->maxArgs) {
            throw ScriptError(script.Prefix(line) + "usage: " + command->usage);
        }
        try {
            // The plan is passed by reference from line to line, so a setting changed by one line
            // is seen by those after it. The caller's plan is untouched, being copied on entry.
            script.actions.push_back(command->prepare(args, plan));
        } catch (const std::exception& e) {
            throw ScriptError(script.Prefix(line) + FailureText(e));
        }
    }
    return script;
}

void RunPrepared(const PreparedScript& script, ScriptContext& context) {
    for (size_t i = 0; i < script.lines.size(); ++i) {
        try {
            context.ThrowIfStopped();
            script.actions[i](context);
        } catch (const ScriptStopped& e) {
            throw ScriptStopped(script.Prefix(script.lines[i]) + e.what());
        } catch (const std::exception& e) {
            throw ScriptError(script.Prefix(script.lines[i]) + FailureText(e));
        }
    }
}

void RunScript(const std::string& text, const std::string& scriptName, ScriptContext& context,
               const CommandTable& commands) {
    ScriptPlan plan;
    plan.fps = context.Fps();
    RunPrepared(PrepareScript(text, scriptName, commands, plan), context);
}

}  // namespace wf::host
