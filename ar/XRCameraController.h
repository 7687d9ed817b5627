#pragma once

#include "ar/XREngine.h"
#include "ar/XREngineRef.h"
#include "platform/Component.h"

namespace wf {

// Keeps its object (the scene's camera) at the device camera's tracked pose, after
// letting the AR engine shape the camera's projection.
class XRCameraController : public Component {
  public:
    static constexpr float METERS_SCALE = 1.0f;
    static constexpr float FEET_SCALE = 3.28084f;

    float scale = METERS_SCALE;  // scene units per metre

    void Initialize();

  protected:
    void OnEnable() override;
    void OnUpdate() override;

  private:
    void SetupCamera();

    XREngineRef xr;
    bool initialized = false;
};

}  // namespace wf
