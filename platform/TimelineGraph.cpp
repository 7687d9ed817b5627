/*
 * Each instance is owned through its own heap allocation, so returned references stay valid while
 * the vector grows.
 */
#include "platform/TimelineGraph.h"

namespace wf {

TimelineInstance& TimelineGraph::CreateInstance(std::unique_ptr<TimelineBehaviour> behaviour,
                                                int inputCount) {
    instances_.push_back(std::make_unique<TimelineInstance>(std::move(behaviour), inputCount));
    return *instances_.back();
}

}  // namespace wf
