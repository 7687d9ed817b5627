#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "ar/XRLightEstimate.h"

namespace wf {

// A browser's AR light estimate (WebXR's primary light and spherical harmonics, linear
// units) in the AR interface's terms: an exposure and a colour temperature.
class XRLightFromWebXR {
  public:
    // The light a surface receives, relative to the brightness at which the scene is lit
    // as designed (a luminance of 1 in the browser's linear units): exposure is that ratio
    // minus one, kept to [-1, 1], so that the light controller's intensity (exposure + 1)
    // follows the real light linearly from 0 to twice the designed light. The colour
    // temperature is the correlated colour temperature of the same light's colour
    // (linear sRGB primaries), 1700 to 20000 K. The light is the primary light's
    // intensity plus the ambient light that the spherical harmonics' constant term
    // (27 numbers: 9 coefficients of r, g, b) gives a surface; either may be absent.
    // A light too dark to have a colour keeps 6500 K. Nothing for non-finite numbers.
    static std::optional<XRLightEstimate> Estimate(const glm::vec3& primaryIntensity,
                                                   const float* sphericalHarmonics);
    // Correlated colour temperature of a linear sRGB colour: the temperature of the
    // nearest point of the black-body locus (CIE 1960 uv), searched from 1700 to 20000 K;
    // 0 for black or a colour with a negative or non-finite component.
    static float ColorTemperature(const glm::vec3& linearRgb);
};

}  // namespace wf
