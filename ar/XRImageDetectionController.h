#pragma once

#include <map>
#include <string>
#include <vector>

#include "ar/OnImageTargetDetected.h"
#include "ar/XRDetectionTexture.h"
#include "ar/XREngine.h"
#include "ar/XREngineRef.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TextLabel.h"

namespace wf {

// Hands the scene's pictures to the AR engine once, then every frame passes each
// detected target to the event registered under its name and shows a status text.
class XRImageDetectionController : public Component {
  public:
    Ref<TextLabel> statusText;
    std::vector<XRDetectionTexture> detectionTextures;

    // Registers the event for a target name (a copy of it, with its listeners as they
    // are now). A second registration under the same name is refused with an error.
    void SetCallbackOnTarget(const std::string& targetName, const OnImageTargetDetected& callback);

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    XREngineRef xr;
    std::map<std::string, OnImageTargetDetected> targetToCallback_;
    // What was handed to the engine, for an engine that replaces it.
    std::map<std::string, XRDetectionImage> images_;
};

}  // namespace wf
