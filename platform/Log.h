#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string message;
    double time = 0.0;   // game time of the frame that wrote it
    uint64_t frame = 0;  // frame number that wrote it
};

// The engine's log. Lines are kept in order so that tests and run scripts can read
// them back; a sink sees each line as it is written (the transcript uses it).
class Log {
  public:
    using Sink = std::function<void(const LogEntry&)>;

    void Info(std::string message) { Write(LogLevel::Info, std::move(message)); }
    void Warning(std::string message) { Write(LogLevel::Warning, std::move(message)); }
    void Error(std::string message) { Write(LogLevel::Error, std::move(message)); }
    void Write(LogLevel level, std::string message);

    const std::vector<LogEntry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    // Lines of one level, in order; handy in tests.
    std::vector<std::string> Messages(LogLevel level) const;
    bool Contains(LogLevel level, std::string_view message) const;
    size_t Count(LogLevel level, std::string_view message) const;

    void SetSink(Sink sink) { sink_ = std::move(sink); }
    // The engine stamps every line with the frame it was written in.
    void SetClock(double time, uint64_t frame) {
        time_ = time;
        frame_ = frame;
    }
    // Keeping every line costs memory in long runs (benchmarks); off keeps only the sink.
    void SetKeepEntries(bool keep) { keep_ = keep; }

  private:
    std::vector<LogEntry> entries_;
    Sink sink_;
    double time_ = 0.0;
    uint64_t frame_ = 0;
    bool keep_ = true;
};

}  // namespace wf
