#pragma once

#include <string>

#include "platform/TextLabel.h"
#include "platform/TimelineClipAsset.h"
#include "platform/TimelineResolver.h"

namespace wf {

// A timeline clip that shows a subtitle list in a label. Building its instance imports the
// list in the app's current language (the preference "Language"); a list that cannot be
// imported fails the build, and the clip is left out of the timeline.
class SubtitleAsset : public TimelineClipAsset {
  public:
    TimelineExposedRef<TextLabel> uiText;
    // The subtitle list itself, as JSON text; empty when unset.
    std::string subtitlesId;

    // The line shown when no list is set.
    static constexpr const char* kNoSubtitle = "<debug: no subtitle available>";

    TimelineInstance& CreateInstance(TimelineGraph& graph, SceneObject& owner) override;
};

}  // namespace wf
