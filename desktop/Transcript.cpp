/*
 * Writes log entries, dumps, headings and notes as transcript lines, either as one JSON object per
 * line or as readable text. Each of the four first passes its untouched arguments to the mirror,
 * if one is set, which then formats them by its own settings. Text is repaired to valid UTF-8 on
 * the way, and everything ends in Emit.
 */
#include "desktop/Transcript.h"

#include <fmt/format.h>

#include "platform/Utf8Text.h"

namespace wf::host {

void Transcript::Emit(const std::string& line) {
    // A sink replaces the file output altogether and gets the line without its newline.
    if (sink_) {
        sink_(line);
        return;
    }
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    // Flushed per line, so that what was written is not left in the buffer if the process ends
    // abruptly.
    std::fflush(out_);
}

// Log lines and dumped files may hold any bytes; the transcript is UTF-8 (its JSON form
// could not be written otherwise), so each line is repaired and says when it was.
void Transcript::EmitJson(Json& j) {
    if (const size_t replaced = Utf8Text::RepairTree(j); replaced != 0) {
        j[Utf8Text::kNoteKey] = Utf8Text::Note(replaced);
    }
    Emit(j.dump());
}

// `replacedBefore` counts repairs the caller already made to the content. They are added to those
// made here, so the line ends with one note for the total.
void Transcript::EmitText(const std::string& line, size_t replacedBefore) {
    size_t replaced = 0;
    std::string repaired = Utf8Text::Repair(line, &replaced);
    replaced += replacedBefore;
    if (replaced != 0) {
        repaired += " (" + Utf8Text::Note(replaced) + ")";
    }
    Emit(repaired);
}

void Transcript::LogLine(const LogEntry& entry) {
    if (mirror_ != nullptr) {
        mirror_->LogLine(entry);
    }
    if (json_) {
        wf::Json j = wf::Json::object();
        j["type"] = "log";
        j["frame"] = entry.frame;
        j["time"] = entry.time;
        j["level"] = std::string(LogLevelName(entry.level));
        j["message"] = entry.message;
        EmitJson(j);
        return;
    }
    // The time is padded to nine characters and the level to seven so that columns line up: 1.5
    // seconds at frame 45 starts "[    1.500 #45]".
    EmitText(fmt::format("[{:9.3f} #{}] {:<7} {}", entry.time, entry.frame,
                         LogLevelName(entry.level), entry.message));
}

// Strings keep their JSON quotes, so the text "yes" can be told from a true value, shown as a bare
// yes. The replace handler keeps invalid UTF-8 from throwing.
std::string ReadableValue(const Json& value) {
    if (value.is_string()) {
        return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "yes" : "no";
    }
    if (value.is_null()) {
        return "(none)";
    }
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Transcript::Dump(const std::string& what, const std::string& target, const wf::Json& value) {
    if (mirror_ != nullptr) {
        mirror_->Dump(what, target, value);
    }
    if (json_) {
        wf::Json j = wf::Json::object();
        j["type"] = "dump";
        j["what"] = what;
        j["target"] = target;
        j["value"] = value;
        EmitJson(j);
        return;
    }
    // Repaired on a copy, as the caller's value is const. It has to come before the items are
    // dumped below, since a plain dump() throws on invalid UTF-8.
    wf::Json repaired = value;
    const size_t replaced = Utf8Text::RepairTree(repaired);
    // Only the first item is looked at to choose this layout. An empty array falls through to the
    // single-line form and shows as [].
    if (repaired.is_array() && !repaired.empty() && repaired.front().is_object()) {
        // Lists of records (cards, sources) read best one per line.
        EmitText(fmt::format(">> {} {}:", what, target), replaced);
        for (const auto& item : repaired) {
            EmitText("     " + item.dump());
        }
        return;
    }
    EmitText(fmt::format(">> {} {} = {}", what, target, ReadableValue(repaired)), replaced);
}

void Transcript::Heading(const std::string& text) {
    if (mirror_ != nullptr) {
        mirror_->Heading(text);
    }
    if (json_) {
        wf::Json j = wf::Json::object();
        j["type"] = "heading";
        j["text"] = text;
        EmitJson(j);
        return;
    }
    EmitText("== " + text);
}

void Transcript::Note(const std::string& text) {
    if (mirror_ != nullptr) {
        mirror_->Note(text);
    }
    if (json_) {
        wf::Json j = wf::Json::object();
        j["type"] = "note";
        j["text"] = text;
        EmitJson(j);
        return;
    }
    EmitText("-- " + text);
}

}  // namespace wf::host
