#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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

// The engine's log. The last kMaxEntries lines are kept in order so that tests and run
// scripts can read them back; older ones are dropped (and counted), so that a day of use
// costs no more memory than a few minutes. A sink sees every line as it is written (the
// transcript uses it), kept or not.
class Log {
  public:
    using Sink = std::function<void(const LogEntry&)>;

    // A story cycle writes a few dozen lines: this keeps many cycles for a reader.
    static constexpr size_t kMaxEntries = 1000;

    void Info(std::string message) { Write(LogLevel::Info, std::move(message)); }
    void Warning(std::string message) { Write(LogLevel::Warning, std::move(message)); }
    void Error(std::string message) { Write(LogLevel::Error, std::move(message)); }
    void Write(LogLevel level, std::string message);

    // The kept lines, oldest first.
    const std::deque<LogEntry>& Entries() const { return entries_; }
    // How many lines were written but not kept (beyond the bound, or with keeping off)
    // since the log began or was cleared.
    uint64_t Dropped() const { return dropped_; }
    void Clear() {
        entries_.clear();
        dropped_ = 0;
    }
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
    std::deque<LogEntry> entries_;
    uint64_t dropped_ = 0;
    Sink sink_;
    double time_ = 0.0;
    uint64_t frame_ = 0;
    bool keep_ = true;
};

}  // namespace wf
