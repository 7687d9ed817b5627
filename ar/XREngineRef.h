#pragma once

#include <cstddef>
#include <memory>

#include "ar/XREngine.h"

namespace wf {

class Engine;

// How an AR component keeps the scene's AR engine between frames. The host may replace
// the engine while a scene runs (a run script loading another recording) and destroy the
// old one; a plain pointer would then point at freed memory. This one knows when its
// engine is gone, and Refresh, called where each frame's use begins, takes the scene's
// current engine instead (or none).
class XREngineRef {
  public:
    XREngineRef() = default;
    XREngineRef& operator=(XREngine* engine) {
        engine_ = engine;
        alive_ = engine != nullptr ? engine->Lifetime() : std::weak_ptr<const void>();
        return *this;
    }

    // The engine, or nullptr when none was found or it has gone.
    XREngine* Get() const { return engine_ != nullptr && !alive_.expired() ? engine_ : nullptr; }
    // Throws PlatformError when there is no engine.
    XREngine* operator->() const;
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    // When the engine found before has been destroyed, finds the scene's current one (see
    // XRSession::Find); without one, stays empty. Does nothing when none was ever found:
    // that was logged when the component looked first. True when it took another engine,
    // which knows nothing of what the component told the old one.
    bool Refresh(const Engine& engine);

  private:
    XREngine* engine_ = nullptr;
    std::weak_ptr<const void> alive_;
};

}  // namespace wf
