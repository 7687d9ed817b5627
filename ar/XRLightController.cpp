/*
 * Applies the engine's light estimate each frame to the light on the same object, if there is one,
 * and to the scene's ambient light. While the engine is absent or switched off, or the estimate is
 * not finite, the last values stay.
 */
#include "ar/XRLightController.h"

#include <cmath>

#include "ar/XRSession.h"
#include "platform/Engine.h"

namespace wf {

void XRLightController::OnStart() {
    sceneLight = Owner().GetComponent<Light>();
    xr = &XRSession::Find(GetEngine());
}

void XRLightController::OnUpdate() {
    xr.Refresh(GetEngine());
    if (xr == nullptr || xr->IsDisabled()) {
        return;
    }
    const XRLightEstimate estimate = xr->GetLightEstimate();
    const float e = estimate.exposure;
    const float t = estimate.colorTemperature;
    // A broken estimate would turn the scene black or NaN: keep the last good light.
    if (!std::isfinite(e) || !std::isfinite(t)) {
        return;
    }
    if (Light* light = sceneLight.Get()) {
        // An exposure of 0 gives intensity 1, and -1 gives 0.
        light->intensity = e + 1.0f;
        light->colorTemperature = t;
    }
    LightingSettings& lighting = GetEngine().Lighting();
    lighting.ambientIntensity = e + 1.0f;
    lighting.ambientColor = tempToColor(t);
}

float XRLightController::trunc(double color) {
    if (color < 0.0) {
        return 0.0f;
    }
    if (color > 255.0) {
        return 255.0f;
    }
    return static_cast<float>(color);
}

glm::vec4 XRLightController::tempToColor(float temp) {
    // Negative temperatures count as 0. The branches below also keep log and pow to positive
    // arguments. For 6500, t is 65: red is 255, green about 254.1 and blue about 250.0, which
    // gives roughly (1, 0.997, 0.981).
    const float t = temp < 0.0f ? 0.0f : temp / 100.0f;
    const double td = t;
    const float red =
        td <= 66.0 ? 255.0f : trunc(329.698727446 * std::pow(td - 60.0, -0.1332047592));
    float green = 255.0f;
    if (td <= 0.0) {
        green = 255.0f;
    } else if (td < 66.0) {
        green = trunc(99.4708025861 * std::log(td) - 161.1195681661);
    } else {
        green = trunc(288.1221695283 * std::pow(td - 60.0, -0.0755148492));
    }
    float blue = 0.0f;
    if (td >= 66.0) {
        blue = 255.0f;
    } else if (td <= 10.0) {
        blue = 0.0f;
    } else {
        blue = trunc(138.5177312231 * std::log(td - 10.0) - 305.0447927307);
    }
    return {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
}

}  // namespace wf
