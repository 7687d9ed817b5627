/*
 * Guards the use of a kept AR engine, which may be destroyed between frames, by checking it before
 * each access.
 */
#include "ar/XREngineRef.h"

#include "ar/XRSession.h"
#include "platform/Engine.h"

namespace wf {

XREngine* XREngineRef::operator->() const {
    XREngine* engine = Get();
    if (engine == nullptr) {
        throw PlatformError("There is no AR engine");
    }
    return engine;
}

bool XREngineRef::Refresh(const Engine& engine) {
    // After a failed search engine_ stays null, so later calls return here.
    if (engine_ == nullptr || !alive_.expired()) {
        return false;
    }
    *this = nullptr;
    try {
        *this = &XRSession::Find(engine);
    } catch (const PlatformError&) {
        // No engine now: the component rests.
    }
    return engine_ != nullptr;
}

}  // namespace wf
