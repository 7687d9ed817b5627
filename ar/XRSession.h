#pragma once

#include "ar/XREngine.h"
#include "platform/Component.h"

namespace wf {

class Engine;

// Holds the AR engine of its scene, on the object tagged "XRController". The scene may
// set `engine`; otherwise it is the XREngine service that the host provided.
class XRSession : public Component {
  public:
    XREngine* engine = nullptr;

    // The session's engine: the field, or else the provided service; nullptr when neither.
    XREngine* GetXREngine() const;

    // The AR engine of the scene, through the session on the object tagged
    // "XRController"; throws a PlatformError saying what is missing.
    static XREngine& Find(const Engine& engine);
};

}  // namespace wf
