#pragma once

namespace wf {

class SceneObject;
class TimelineInstance;

// What a clip does while the timeline plays it. The player calls ProcessFrame once a
// frame while the clip is active, after the sequences.
class TimelineBehaviour {
  public:
    // This frame of the timeline.
    struct FrameInfo {
        double deltaTime = 0.0;     // game seconds the timeline moved on
        double timelineTime = 0.0;  // seconds since the timeline's start
        bool seekOccurred = false;  // the time was set (Seek or a new Play) since the last frame
        bool timeLooped = false;    // the time wrapped round to the start in this frame
    };

    virtual ~TimelineBehaviour() = default;
    // `instance` gives the clip's local time; `boundObject` is the object the track is
    // bound to, or nullptr.
    virtual void ProcessFrame(TimelineInstance& instance, const FrameInfo& info,
                              SceneObject* boundObject) = 0;
};

}  // namespace wf
