#pragma once

namespace wf {

class SceneObject;
class TimelineGraph;
class TimelineInstance;

// A clip's asset: the data a scene puts on a timeline track. When a player builds its
// graph it asks each asset for an instance carrying the clip's behaviour. An asset that
// cannot build throws; the player logs it and plays the timeline without that clip.
class TimelineClipAsset {
  public:
    virtual ~TimelineClipAsset() = default;
    // `owner` is the object that carries the timeline player.
    virtual TimelineInstance& CreateInstance(TimelineGraph& graph, SceneObject& owner) = 0;
};

}  // namespace wf
