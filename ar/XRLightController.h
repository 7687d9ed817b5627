#pragma once

#include <glm/glm.hpp>

#include "ar/XREngine.h"
#include "ar/XREngineRef.h"
#include "platform/Component.h"
#include "platform/Light.h"
#include "platform/Ref.h"

namespace wf {

// Sets its light's intensity and colour temperature, and the scene's ambient light,
// from the AR engine's light estimate. The light's direction and colour are left alone.
class XRLightController : public Component {
  public:
    // The colour of a colour temperature in kelvin (a curve fit in hundreds of kelvin).
    static glm::vec4 tempToColor(float temp);
    // Clamped to 0..255.
    static float trunc(double color);

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    XREngineRef xr;
    Ref<Light> sceneLight;
};

}  // namespace wf
