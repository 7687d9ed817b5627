#include "backends/SimulatedCompass.h"

#include <cmath>

namespace wf {

void SimulatedCompass::SetEnabled(bool enabled) {
    if (enabled) {
        ++enables_;
    }
    enabled_ = enabled;
}

float SimulatedCompass::TrueHeading() const {
    if (!enabled_ || !std::isfinite(heading)) {
        return 0.0f;
    }
    float folded = std::fmod(heading, 360.0f);
    if (folded < 0.0f) {
        folded += 360.0f;
    }
    // fmod of a tiny negative heading plus 360 rounds to 360 itself.
    return folded >= 360.0f ? 0.0f : folded;
}

}  // namespace wf
