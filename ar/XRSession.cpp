/*
 * Finds the scene's AR engine in three steps, the tagged object, its XRSession and that session's
 * engine, and throws a message of its own for whichever is missing.
 */
#include "ar/XRSession.h"

#include "platform/Engine.h"

namespace wf {

XREngine* XRSession::GetXREngine() const {
    // The field wins over the service. A session with neither gives nullptr, which Find turns into
    // an exception.
    if (engine != nullptr) {
        return engine;
    }
    return HasEngine() ? GetEngine().FindService<XREngine>() : nullptr;
}

XREngine& XRSession::Find(const Engine& engine) {
    SceneObject* object = engine.FindWithTag("XRController");
    if (object == nullptr) {
        throw PlatformError("There is no AR engine: no object is tagged \"XRController\"");
    }
    auto* session = object->GetComponent<XRSession>();
    if (session == nullptr) {
        throw PlatformError("There is no AR engine: the object \"" + object->Path() +
                            "\" tagged \"XRController\" has no XRSession");
    }
    XREngine* xr = session->GetXREngine();
    if (xr == nullptr) {
        throw PlatformError("There is no AR engine: the XRSession on \"" + object->Path() +
                            "\" has none and the host provided none");
    }
    return *xr;
}

}  // namespace wf
