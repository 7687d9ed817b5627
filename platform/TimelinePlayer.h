#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/TimelineAsset.h"
#include "platform/TimelineGraph.h"

namespace wf {

// Plays a timeline. Play builds the graph (one instance per clip, exposed references
// resolved against the scene) and the time then advances with game time. All players of
// an engine are advanced by one frame system, after the sequences: each active clip's
// behaviour gets the clip's local time and the frame's seek and loop flags. A player that is
// switched off or hidden pauses; Play resumes it.
class TimelinePlayer : public Component {
  public:
    enum class WrapMode {
        None,  // stops at the end
        Hold,  // stays on the last frame, still playing
        Loop,  // starts again from 0
    };

    std::shared_ptr<const TimelineAsset> timeline;
    bool playOnStart = true;
    WrapMode wrapMode = WrapMode::None;
    // Exposed references bound by name; other names resolve as object paths.
    std::map<std::string, Ref<SceneObject>> bindings;

    // Plays from the current time; builds the graph when there is none. After a stop, or
    // at the end with WrapMode::None, it starts again from 0.
    void Play();
    // Keeps the time and the graph.
    void Pause();
    // Ends playing, drops the graph and rewinds.
    void Stop();
    // Moves the time (clamped to the timeline); the next frame is processed with the seek
    // flag, also while paused.
    void Seek(double seconds);

    bool IsPlaying() const { return playing_; }
    double Time() const { return time_; }
    double Duration() const { return timeline ? timeline->Duration() : 0.0; }
    const TimelineGraph* Graph() const { return graph_.get(); }
    // The instance built for a clip, or nullptr (not built, or its asset failed).
    TimelineInstance* InstanceOf(size_t track, size_t clip) const;

    // One frame of the timeline; the engine's frame system calls it.
    void AdvanceFrame(double deltaTime);

  protected:
    void OnStart() override;
    void OnDisable() override;

  private:
    void BuildGraph();
    void Evaluate(double deltaTime, bool looped);

    std::unique_ptr<TimelineGraph> graph_;
    // Per track, per clip: the instance or nullptr.
    std::vector<std::vector<TimelineInstance*>> instances_;
    std::vector<SceneObject*> boundObjects_;
    double time_ = 0.0;
    bool playing_ = false;
    bool freshStart_ = false;  // the first frame after Play is processed at the play time
    bool seekPending_ = false;
    bool registered_ = false;
};

}  // namespace wf
