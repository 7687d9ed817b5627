#pragma once

namespace wf {

// The AR engine's estimate of the real light.
struct XRLightEstimate {
    float exposure = 0.0f;
    float colorTemperature = 6500.0f;  // kelvin; 6500 when there is no estimate
};

}  // namespace wf
