#pragma once

#include <chrono>
#include <string>

namespace wf {

// A moment as the device's local clock shows it: the instant plus the offset of the
// device's time zone.
struct LocalDateTime {
    std::chrono::sys_time<std::chrono::microseconds> utc{};
    std::chrono::minutes offset{0};

    // The wall-clock fields in the device's time zone.
    std::chrono::local_time<std::chrono::microseconds> Local() const {
        return std::chrono::local_time<std::chrono::microseconds>(utc.time_since_epoch() + offset);
    }
};

// Parses "2020-06-21T06:00:00Z", "2020-06-21T07:00:00+01:00" or "2020-06-21T06:00:00"
// (taken as UTC), with an optional fraction of a second (digits after a point). Every
// field is exactly its digits, with no sign or blank, and in range. Returns false
// otherwise.
bool ParseIsoDateTime(const std::string& text, LocalDateTime& out);
// "2020-06-21T07:00:00+01:00"
std::string FormatIsoDateTime(const LocalDateTime& when);

// The device clock. The host drives it: a simulated clock advances by the frame
// durations that the engine is stepped with; the desktop clock reads the system's.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalDateTime Now() const = 0;
    // Called by the engine once per frame with the frame's real duration in seconds.
    virtual void Advance(double seconds) { (void)seconds; }
};

}  // namespace wf
