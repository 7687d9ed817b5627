#pragma once

#include <string>

#include "platform/TextLabel.h"
#include "platform/TimelineClipAsset.h"
#include "platform/TimelineResolver.h"

namespace wf {

// A timeline clip that shows a subtitle list in a label. Building its instance imports the
// list in the app's current language (the preference "Language"); a list that cannot be
// imported fails the build, and the clip is left out of the timeline. Entries the list's
// rule refuses are left out, each with a warning naming the file and the entry.
class SubtitleAsset : public TimelineClipAsset {
  public:
    TimelineExposedRef<TextLabel> uiText;
    // The subtitle list itself, as JSON text; empty when unset.
    std::string subtitlesId;
    // The file the list was read from, named in the log's lines about it.
    std::string source;

    // The line shown when no list is set.
    static constexpr const char* kNoSubtitle = "<debug: no subtitle available>";

    TimelineInstance& CreateInstance(TimelineGraph& graph, SceneObject& owner) override;
};

}  // namespace wf
