#pragma once

#include <functional>
#include <memory>

#include "platform/FrameSystemId.h"

namespace wf {

class Engine;

// The per-frame work a device's AR engine adds to the app's engine. The engine keeps its
// frame systems for its whole life, and the host's parts go in any order: the system does
// nothing once its owner (which holds this as a member) is gone. Attached to the same engine
// again, the work replaces the system added before instead of running twice.
class AttachedFrameSystem {
  public:
    AttachedFrameSystem() = default;
    AttachedFrameSystem(const AttachedFrameSystem&) = delete;
    AttachedFrameSystem& operator=(const AttachedFrameSystem&) = delete;

    // Runs `work` in every frame of `engine` while this lives.
    void Attach(Engine& engine, std::function<void(Engine&)> work);

  private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    const Engine* engine_ = nullptr;
    FrameSystemId system_;
};

}  // namespace wf
