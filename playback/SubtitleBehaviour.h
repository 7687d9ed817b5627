#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Ref.h"
#include "platform/TextLabel.h"
#include "platform/TimelineBehaviour.h"

namespace wf {

// Writes the subtitle line that is due at the clip's local time into a label: the line with
// the latest start not after the time. The search goes forward from the line written last,
// so each frame costs about one comparison; a seek or a loop starts it again from the
// first line.
class SubtitleBehaviour : public TimelineBehaviour {
  public:
    // Lines by start time in seconds of clip time; fixed once the clip's instance is built.
    std::map<double, std::string> subtitles;
    Ref<TextLabel> subtitleOutput;

    void ProcessFrame(TimelineInstance& instance, const FrameInfo& info,
                      SceneObject* boundObject) override;

    int32_t LastIndex() const { return lastIndex; }

  private:
    int32_t lastIndex = 0;
    // The lines in order, for the indexed search.
    std::vector<std::map<double, std::string>::const_iterator> lines_;
};

}  // namespace wf
