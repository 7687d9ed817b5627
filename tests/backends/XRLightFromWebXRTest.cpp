/*
 * Checks how a WebXR light estimate becomes an exposure and a colour temperature. The temperature
 * is first tested alone on colours of known lights, then as part of whole estimates made from a
 * main light, ambient coefficients or both.
 */
#include "backends/XRLightFromWebXR.h"

#include <limits>

#include <gtest/gtest.h>

namespace wf::test {
namespace {

// A linear sRGB colour of the chromaticity (x, y).
glm::vec3 RgbOf(float x, float y) {
    // Luminance Y is fixed at 1, so the middle term of each sum below has no factor.
    const float X = x / y;
    const float Z = (1.0f - x - y) / y;
    return {3.2406f * X - 1.5372f - 0.4986f * Z, -0.9689f * X + 1.8758f + 0.0415f * Z,
            0.0557f * X - 0.2040f + 1.0570f * Z};
}

TEST(XRLightFromWebXRTest, ColourTemperaturesOfKnownLights) {
    struct Case {
        const char* name;
        glm::vec3 rgb;
        float kelvin;
        float tolerance;
    };
    const Case cases[] = {
        {"daylight D65 (white)", {1, 1, 1}, 6504, 60},
        {"dimmer white is still white", {0.2f, 0.2f, 0.2f}, 6504, 60},
        {"incandescent (illuminant A)", RgbOf(0.44757f, 0.40745f), 2856, 40},
        {"daylight D50", RgbOf(0.34567f, 0.35850f), 5003, 60},
        {"warm white LED, 3000 K", RgbOf(0.4369f, 0.4041f), 3000, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(XRLightFromWebXR::ColorTemperature(c.rgb), c.kelvin, c.tolerance);
    }
    // Bluer is hotter, redder is cooler, within the searched range.
    EXPECT_GT(XRLightFromWebXR::ColorTemperature({0.6f, 0.8f, 1.0f}), 9000.0f);
    EXPECT_LT(XRLightFromWebXR::ColorTemperature({1.0f, 0.3f, 0.0f}), 2500.0f);
    EXPECT_EQ(XRLightFromWebXR::ColorTemperature({0, 0, 0}), 0.0f);
    // One negative channel is enough for the answer 0, even with the others positive.
    EXPECT_EQ(XRLightFromWebXR::ColorTemperature({-1, 1, 1}), 0.0f);
}

TEST(XRLightFromWebXRTest, LightEstimatesBecomeExposureAndKelvin) {
    float sh[27] = {};
    // Returns the shared array itself, so a second call would change the values an earlier case
    // points to.
    const auto withAmbient = [&](float value) {
        for (int i = 0; i < 3; ++i) {
            sh[i] = value / 0.886227f;
        }
        return sh;
    };
    struct Case {
        const char* name;
        glm::vec3 primary;
        const float* sh;
        // Brightness less 1, with brightness held to 2: 0.5 gives -0.5 and 5 gives 1. RgbOf has
        // luminance 1, so the lamp at 0.8 gives -0.2.
        float exposure;
        // Darkness must give exactly 6500, although ColorTemperature returns 0 for black.
        float kelvin;
        float kelvinTolerance;
    };
    const Case cases[] = {
        {"the designed light, white", {1, 1, 1}, nullptr, 0.0f, 6504, 60},
        {"half of it", {0.5f, 0.5f, 0.5f}, nullptr, -0.5f, 6504, 60},
        {"darkness has no colour", {0, 0, 0}, nullptr, -1.0f, 6500, 0},
        {"far brighter is kept to twice", {5, 5, 5}, nullptr, 1.0f, 6504, 60},
        {"ambient light alone", {0, 0, 0}, withAmbient(1.0f), 0.0f, 6504, 60},
        {"an incandescent lamp, dimmer", RgbOf(0.44757f, 0.40745f) * 0.8f, nullptr, -0.2f, 2856,
         40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = XRLightFromWebXR::Estimate(c.primary, c.sh);
        ASSERT_TRUE(e.has_value());
        EXPECT_NEAR(e->exposure, c.exposure, 2e-3f);
        EXPECT_NEAR(e->colorTemperature, c.kelvin, c.kelvinTolerance);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(XRLightFromWebXR::Estimate({nan, 1, 1}, nullptr));
    float badSh[27] = {};
    // A bad value far beyond the first three coefficients still refuses the whole estimate.
    badSh[20] = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(XRLightFromWebXR::Estimate({1, 1, 1}, badSh));
}

}  // namespace
}  // namespace wf::test
