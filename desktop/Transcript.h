#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/Json.h"
#include "platform/Log.h"

namespace wf::host {

// What a run prints: every log line with its level and frame time, every dump and
// every heading, in order; as readable text or as JSON Lines.
class Transcript {
  public:
    using LineSink = std::function<void(const std::string& line)>;

    Transcript(std::FILE* out, bool json) : out_(out), json_(json) {}
    // A transcript whose lines go to `sink` instead of a file.
    Transcript(LineSink sink, bool json) : out_(nullptr), json_(json), sink_(std::move(sink)) {}

    // Every entry also goes to `mirror` (the demo keeps a readable copy for its index).
    void SetMirror(Transcript* mirror) { mirror_ = mirror; }

    void LogLine(const LogEntry& entry);
    // A value read by a script command: `what` names the command, `target` its object
    // or file, `value` what was found.
    void Dump(const std::string& what, const std::string& target, const Json& value);
    void Heading(const std::string& text);
    // A note about the script itself (a press that was not taken).
    void Note(const std::string& text);

    bool IsJson() const { return json_; }

  private:
    void Emit(const std::string& line);
    void EmitJson(Json& j);
    // `replacedBefore`: bytes already replaced in a value that the line quotes.
    void EmitText(const std::string& line, size_t replacedBefore = 0);

    std::FILE* out_;
    bool json_;
    LineSink sink_;
    Transcript* mirror_ = nullptr;
};

// The readable form of a dumped value: texts in quotes, flags as yes/no, objects and
// lists as compact JSON.
std::string ReadableValue(const Json& value);

}  // namespace wf::host
