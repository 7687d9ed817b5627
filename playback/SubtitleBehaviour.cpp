/*
 * Finds the line for the clip's time each frame by scanning a vector of map iterators, which gives
 * the ordered map positions to resume from.
 */
#include "playback/SubtitleBehaviour.h"

#include "platform/TimelineInstance.h"

namespace wf {

void SubtitleBehaviour::ProcessFrame(TimelineInstance& instance, const FrameInfo& info,
                                     SceneObject* boundObject) {
    (void)boundObject;
    if (lines_.size() != subtitles.size()) {
        lines_.clear();
        lines_.reserve(subtitles.size());
        for (auto it = subtitles.begin(); it != subtitles.end(); ++it) {
            lines_.push_back(it);
        }
    }
    const double t = instance.LocalTime();
    const size_t count = lines_.size();
    size_t index = info.seekOccurred || info.timeLooped ? 0 : static_cast<size_t>(lastIndex);
    for (; index < count; ++index) {
        const bool started = lines_[index]->first <= t;
        // With starts 0, 2 and 5, time 3 picks index 1. Before the first start nothing matches and
        // the label keeps its text.
        const bool current = index + 1 == count || lines_[index + 1]->first > t;
        if (started && current) {
            subtitleOutput->SetText(lines_[index]->second);
            lastIndex = static_cast<int32_t>(index);
            return;
        }
    }
}

}  // namespace wf
