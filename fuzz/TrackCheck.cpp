/*
 * Checks a parsed track in two stages: first the problems and points as stored, then positions
 * asked of a TrackLocation built from the same track. The second stage needs at least one point.
 */
#include "fuzz/TrackCheck.h"

#include <cmath>

#include "backends/SimulatedClock.h"
#include "fuzz/FuzzCheck.h"

namespace wf::fuzz {

void RequireSoundTrack(const TrackLocation::Track& track, const std::string& file) {
    for (const std::string& problem : track.problems) {
        // A prefix test: "fuzz.gpx: ..." passes, while a message that names the file further on
        // fails.
        Require(problem.rfind(file + ":", 0) == 0,
                "a track problem does not name the file: " + problem);
    }
    double previous = 0.0;
    for (size_t i = 0; i < track.points.size(); ++i) {
        const TrackLocation::Point& p = track.points[i];
        const std::string where = "the point of line " + std::to_string(p.line);
        Require(std::isfinite(p.latitude) && std::fabs(p.latitude) <= 90.0,
                where + " has latitude " + std::to_string(p.latitude));
        Require(std::isfinite(p.longitude) && std::fabs(p.longitude) <= 180.0,
                where + " has longitude " + std::to_string(p.longitude));
        // Needed beside the order check, which an infinite time would pass.
        Require(std::isfinite(p.seconds), where + " has a time that is not finite");
        // The first time must be exactly 0 and later ones strictly greater, so 0, 5, 5 fails at
        // the third point.
        Require(i == 0 ? p.seconds == 0.0 : p.seconds > previous,
                where + " is not later than the point before it");
        previous = p.seconds;
    }
    if (track.points.empty()) {
        return;
    }
    // The walk between and beyond the points stays on the globe too.
    SimulatedClock clock;
    const TrackLocation walk(clock, track);
    const double end = walk.DurationSeconds();
    // Before the start, at it, twice inside, at the end and a minute past it: a walk of 100 s is
    // asked at -5, 0, 37, 50, 100 and 160.
    for (const double s : {-5.0, 0.0, end * 0.37, end * 0.5, end, end + 60.0}) {
        const LocationReading r = walk.PositionAt(s);
        Require(std::isfinite(r.latitude) && std::fabs(r.latitude) <= 90.0f &&
                    std::isfinite(r.longitude) && std::fabs(r.longitude) <= 180.0f,
                "the walk leaves the globe at " + std::to_string(s) + " s");
    }
}

}  // namespace wf::fuzz
