#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/LocationService.h"

namespace wf {

// A location service that walks the simulated phone along a recorded track, read from a
// GPX file (track points with a time) or an NMEA log (RMC and GGA sentences).
//
// The walk starts when the service is started: at clock time Start + s the position is
// the track's position s seconds after its first point, linearly interpolated between
// the two recorded points around that moment, so that distances change smoothly from
// frame to frame as they would on a phone. After the last point the phone stays there.
// The clock is the platform clock, so under a simulated clock a ten-minute walk takes
// ten minutes of stepped frames, and under the system clock ten real minutes.
class TrackLocation : public LocationService {
  public:
    struct Point {
        double seconds = 0.0;  // since the track's first point
        double latitude = 0.0;
        double longitude = 0.0;
        int line = 0;  // where the point was read, for messages
    };

    struct Track {
        std::string file;
        std::vector<Point> points;  // in time order, at least one in a track that loads
        // "FILE:LINE: what" for each line or point that was skipped.
        std::vector<std::string> problems;
    };

    // Far longer than any walk a phone records (a point a second for a week of GPX is
    // about 60 MiB); a larger file is refused before it is read.
    static constexpr uint64_t kMaxTrackBytes = 64u * 1024u * 1024u;

    // Reads a GPX or an NMEA file, told apart by content (a GPX file starts with '<').
    // Throws PlatformError naming the file when it cannot be read (missing, a folder, not a
    // regular file, larger than kMaxTrackBytes), is empty, or has no point with a position
    // and a time; lines that are skipped go to Track::problems.
    static Track ReadFile(const std::string& path);
    // The parsers, for text already in memory; `file` names it in problem messages.
    static Track ParseGpx(const std::string& text, const std::string& file);
    static Track ParseNmea(const std::string& text, const std::string& file);

    // Reads the file at once, so that a broken track is reported before the app starts.
    TrackLocation(const Clock& clock, const std::string& path);
    // Throws PlatformError when the track has no point.
    TrackLocation(const Clock& clock, Track track);

    bool IsEnabledByUser() const override { return enabledByUser; }
    // Starts the walk at the clock's present time; a second Start does not restart it.
    void Start() override;
    // Stopped before Start, Running from then on: the recording has a fix from its first point.
    LocationStatus Status() const override;
    // The position at the present clock time; the first point before Start.
    LocationReading LastReading() const override;

    // Forgets that the walk was started (a new run of the app).
    void Reset() { startedAt_.reset(); }

    // The position `seconds` after the first point, clamped to the track.
    LocationReading PositionAt(double seconds) const;
    double DurationSeconds() const { return track_.points.back().seconds; }
    const Track& GetTrack() const { return track_; }
    const std::vector<std::string>& Problems() const { return track_.problems; }

    // A run script may switch the phone's location setting off.
    bool enabledByUser = true;

  private:
    const Clock& clock_;
    // ReadFile's part after the read: the text told apart and parsed.
    static Track ParseFile(std::string text, const std::string& path);

    Track track_;
    std::optional<LocalDateTime> startedAt_;
};

}  // namespace wf
