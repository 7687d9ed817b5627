#include "backends/XRLightFromWebXR.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wf {

namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Chromaticity (CIE 1931 xy) of the black-body locus at `kelvin`, by Kim et al.'s cubic
// splines (1667 K to 25000 K).
glm::dvec2 LocusXy(double kelvin) {
    const double t = kelvin;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double x = t < 4000.0 ? -0.2661239e9 / t3 - 0.2343589e6 / t2 + 0.8776956e3 / t + 0.179910
                                : -3.0258469e9 / t3 + 2.1070379e6 / t2 + 0.2226347e3 / t + 0.240390;
    const double x2 = x * x;
    const double x3 = x2 * x;
    double y = 0.0;
    if (t < 2222.0) {
        y = -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683;
    } else if (t < 4000.0) {
        y = -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867;
    } else {
        y = 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
    }
    return {x, y};
}

// CIE 1960 uv from xy: the plane in which distances to the locus are taken.
glm::dvec2 Uv1960(const glm::dvec2& xy) {
    const double d = -2.0 * xy.x + 12.0 * xy.y + 3.0;
    return {4.0 * xy.x / d, 6.0 * xy.y / d};
}

constexpr float kMinKelvin = 1700.0f;
constexpr float kMaxKelvin = 20000.0f;

}  // namespace

std::optional<XRLightEstimate> XRLightFromWebXR::Estimate(const glm::vec3& primaryIntensity,
                                                          const float* sphericalHarmonics) {
    // The constant term's share of the light on a surface: pi (the cosine lobe) times the
    // constant basis function 1 / (2 sqrt(pi)).
    constexpr float kAmbientFromConstantTerm = 0.886227f;
    // The luminance at which the scene is lit as designed.
    constexpr float kDesignedLuminance = 1.0f;
    if (!Finite(primaryIntensity)) {
        return std::nullopt;
    }
    glm::vec3 light = glm::max(primaryIntensity, glm::vec3(0.0f));
    if (sphericalHarmonics != nullptr) {
        for (int i = 0; i < 27; ++i) {
            if (!std::isfinite(sphericalHarmonics[i])) {
                return std::nullopt;
            }
        }
        const glm::vec3 constant(sphericalHarmonics[0], sphericalHarmonics[1],
                                 sphericalHarmonics[2]);
        light += glm::max(constant * kAmbientFromConstantTerm, glm::vec3(0.0f));
    }
    const float luminance = glm::dot(light, glm::vec3(0.2126f, 0.7152f, 0.0722f));
    XRLightEstimate estimate;
    estimate.exposure = std::clamp(luminance / kDesignedLuminance - 1.0f, -1.0f, 1.0f);
    if (luminance > 1e-4f) {
        const float kelvin = ColorTemperature(light);
        if (kelvin > 0.0f) {
            estimate.colorTemperature = std::clamp(kelvin, kMinKelvin, kMaxKelvin);
        }
    }
    return estimate;
}

float XRLightFromWebXR::ColorTemperature(const glm::vec3& rgb) {
    if (!Finite(rgb) || rgb.r < 0.0f || rgb.g < 0.0f || rgb.b < 0.0f) {
        return 0.0f;
    }
    // Linear sRGB (D65) to CIE XYZ.
    const double r = rgb.r;
    const double g = rgb.g;
    const double b = rgb.b;
    const double X = 0.4124 * r + 0.3576 * g + 0.1805 * b;
    const double Y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double Z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
    const double sum = X + Y + Z;
    if (!(sum > 1e-12)) {
        return 0.0f;
    }
    const glm::dvec2 target = Uv1960({X / sum, Y / sum});
    const auto distance = [&](double mired) {
        return glm::length(Uv1960(LocusXy(1e6 / mired)) - target);
    };
    // Along the locus in mireds (even steps in what the eye sees): a coarse scan, then
    // a golden-section refinement around the nearest step.
    const double lo = 1e6 / kMaxKelvin;
    const double hi = 1e6 / kMinKelvin;
    constexpr int kSteps = 64;
    const double step = (hi - lo) / kSteps;
    int nearest = 0;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= kSteps; ++i) {
        const double d = distance(lo + step * i);
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = i;
        }
    }
    double a = std::max(lo, lo + step * (nearest - 1));
    double c = std::min(hi, lo + step * (nearest + 1));
    const double phi = (std::sqrt(5.0) - 1.0) * 0.5;
    for (int i = 0; i < 40; ++i) {
        const double m1 = c - phi * (c - a);
        const double m2 = a + phi * (c - a);
        if (distance(m1) < distance(m2)) {
            c = m2;
        } else {
            a = m1;
        }
    }
    return static_cast<float>(1e6 / ((a + c) * 0.5));
}

}  // namespace wf
