/*
 * Checks that a simulated compass reads zero while it is off and otherwise folds whatever heading
 * is set into the range from 0 up to, but not including, 360.
 */
#include <gtest/gtest.h>

#include <limits>

#include "backends/SimulatedCompass.h"

namespace wf {
namespace {

TEST(SimulatedCompass, ReadsZeroUntilEnabled) {
    SimulatedCompass compass;
    compass.heading = 123.0f;
    EXPECT_FALSE(compass.Enabled());
    EXPECT_EQ(compass.TrueHeading(), 0.0f);
    compass.SetEnabled(true);
    EXPECT_EQ(compass.TrueHeading(), 123.0f);
    compass.SetEnabled(false);
    EXPECT_EQ(compass.TrueHeading(), 0.0f);
    // Only switching on is counted, not switching off.
    EXPECT_EQ(compass.EnableCount(), 1);
}

TEST(SimulatedCompass, ReportsTheHeadingWithinZeroTo360) {
    const struct {
        float set;
        float read;
    } cases[] = {
        {0.0f, 0.0f},
        {359.5f, 359.5f},
        {360.0f, 0.0f},
        {450.0f, 90.0f},
        {-90.0f, 270.0f},
        {-720.0f, 0.0f},
        {-1e-6f, 0.0f},  // folds to just under 360, which rounds to 360 itself
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    // Whole turns are added or taken away: 450 - 360 gives 90, and -90 + 360 gives 270. A heading
    // that is not a number reads as 0.
    SimulatedCompass compass;
    compass.SetEnabled(true);
    for (const auto& c : cases) {
        compass.heading = c.set;
        EXPECT_FLOAT_EQ(compass.TrueHeading(), c.read) << c.set;
        EXPECT_LT(compass.TrueHeading(), 360.0f);
    }
}

}  // namespace
}  // namespace wf
