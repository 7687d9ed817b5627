#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/TimelineClipAsset.h"

namespace wf {

// A timeline: tracks of clips placed in time.
class TimelineAsset {
  public:
    struct Clip {
        std::string name;
        double start = 0.0;     // seconds from the timeline's start
        double duration = 0.0;  // seconds
        std::shared_ptr<TimelineClipAsset> asset;

        double End() const { return start + duration; }
    };
    struct Track {
        std::string name;
        // Exposed name of the object the track drives (passed to its behaviours), if any.
        std::string binding;
        std::vector<Clip> clips;
    };

    std::vector<Track> tracks;

    // The end of the last clip.
    double Duration() const {
        double end = 0.0;
        for (const auto& track : tracks) {
            for (const auto& clip : track.clips) {
                end = clip.End() > end ? clip.End() : end;
            }
        }
        return end;
    }
};

}  // namespace wf
