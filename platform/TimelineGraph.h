#pragma once

#include <memory>
#include <vector>

#include "platform/TimelineInstance.h"
#include "platform/TimelineResolver.h"

namespace wf {

// The instances a player built for its timeline's clips, and the resolver their assets use
// for exposed references. It lives from the player's Play until its Stop.
class TimelineGraph {
  public:
    explicit TimelineGraph(TimelineResolver resolver) : resolver_(resolver) {}

    TimelineInstance& CreateInstance(std::unique_ptr<TimelineBehaviour> behaviour, int inputCount);

    const TimelineResolver& Resolver() const { return resolver_; }
    size_t InstanceCount() const { return instances_.size(); }

  private:
    TimelineResolver resolver_;
    std::vector<std::unique_ptr<TimelineInstance>> instances_;
};

}  // namespace wf
