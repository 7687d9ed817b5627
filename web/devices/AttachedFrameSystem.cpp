#include "web/devices/AttachedFrameSystem.h"

#include "platform/Engine.h"

namespace wf {

void AttachedFrameSystem::Attach(Engine& engine, std::function<void(Engine&)> work) {
    // Only a system of this same engine is removed: another engine this was attached to
    // may be gone, and its system is idle once this is.
    if (engine_ == &engine) {
        engine.RemoveFrameSystem(system_);
    }
    std::weak_ptr<bool> alive = alive_;
    system_ = engine.AddFrameSystem([alive, work = std::move(work)](Engine& e) {
        if (!alive.expired()) {
            work(e);
        }
    });
    engine_ = &engine;
}

}  // namespace wf
