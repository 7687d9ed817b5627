/*
 * Stamps each line with the current frame's time and number, hands it to the sink, then keeps it
 * in a bounded queue. The queries search only the kept lines, so a dropped line is no longer
 * found.
 */
#include "platform/Log.h"

#include <algorithm>

namespace wf {

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string message) {
    LogEntry entry{level, std::move(message), time_, frame_};
    // The sink runs first, while the entry is still whole; the push below moves its message away.
    if (sink_) {
        sink_(entry);
    }
    if (!keep_) {
        ++dropped_;
        return;
    }
    if (entries_.size() == kMaxEntries) {
        entries_.pop_front();
        ++dropped_;
    }
    entries_.push_back(std::move(entry));
}

std::vector<std::string> Log::Messages(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& e : entries_) {
        if (e.level == level) {
            out.push_back(e.message);
        }
    }
    return out;
}

bool Log::Contains(LogLevel level, std::string_view message) const {
    return Count(level, message) > 0;
}

size_t Log::Count(LogLevel level, std::string_view message) const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [&](const LogEntry& e) { return e.level == level && e.message == message; }));
}

}  // namespace wf
