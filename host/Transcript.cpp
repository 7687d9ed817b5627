/*
 * Writes the run's transcript, either as one JSON object per line with a "type" field or as text
 * for people to read, depending on json_. Every entry goes out through Emit.
 */
#include "host/Transcript.h"

#include <fmt/format.h>

namespace wf::host {

// Flushing after each line lets a reader follow the run, and keeps the lines written so far if the
// process ends abruptly.
void Transcript::Emit(const std::string& line) {
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void Transcript::LogLine(const LogEntry& entry) {
    if (json_) {
        wf::Json j = wf::Json::object();
        j["type"] = "log";
        j["frame"] = entry.frame;
        j["time"] = entry.time;
        j["level"] = std::string(LogLevelName(entry.level));
        j["message"] = entry.message;
        Emit(j.dump());
        return;
    }
    // Time 1.5 in frame 45 starts the line with [    1.500 #45], and the level is padded to seven
    // characters so that messages line up.
    Emit(fmt::format("[{:9.3f} #{}] {:<7} {}", entry.time, entry.frame, LogLevelName(entry.level),
                     entry.message));
}

std::string ReadableValue(const Json& value) {
    if (value.is_string()) {
        // The JSON quotes keep the string "yes" apart from the boolean yes, and escapes keep line
        // breaks out of the transcript line.
        return value.dump();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "yes" : "no";
    }
    if (value.is_null()) {
        return "(none)";
    }
    return value.dump();
}

void Transcript::Dump(const std::string& what, const std::string& target, const wf::Json& value) {
    if (json_) {
        wf::Json j = wf::Json::object();
        j["type"] = "dump";
        j["what"] = what;
        j["target"] = target;
        j["value"] = value;
        Emit(j.dump());
        return;
    }
    // Emptiness is tested before front(), which needs an element. Only the first item decides the
    // layout.
    if (value.is_array() && !value.empty() && value.front().is_object()) {
        // Lists of records (cards, sources) read best one per line.
        Emit(fmt::format(">> {} {}:", what, target));
        for (const auto& item : value) {
            Emit("     " + item.dump());
        }
        return;
    }
    Emit(fmt::format(">> {} {} = {}", what, target, ReadableValue(value)));
}

void Transcript::Heading(const std::string& text) {
    if (json_) {
        wf::Json j = wf::Json::object();
        j["type"] = "heading";
        j["text"] = text;
        Emit(j.dump());
        return;
    }
    Emit("== " + text);
}

void Transcript::Note(const std::string& text) {
    if (json_) {
        wf::Json j = wf::Json::object();
        j["type"] = "note";
        j["text"] = text;
        Emit(j.dump());
        return;
    }
    Emit("-- " + text);
}

}  // namespace wf::host
