#include "web/devices/WebCompass.h"

#include <cmath>

extern "C" {
void wf_js_compass_start();
void wf_js_compass_stop();
// Degrees clockwise from north, or NaN while there is no absolute heading.
double wf_js_compass_heading();
}

namespace wf {

WebCompass::~WebCompass() {
    if (enabled_ && !suspended_) {
        wf_js_compass_stop();
    }
}

void WebCompass::SetEnabled(bool enabled) {
    if (enabled) {
        ++enables_;
    }
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (suspended_) {
        return;  // the page is hidden: Suspend(false) starts it
    }
    if (enabled) {
        wf_js_compass_start();
    } else {
        wf_js_compass_stop();
    }
}

void WebCompass::Suspend(bool suspended) {
    if (suspended == suspended_) {
        return;
    }
    suspended_ = suspended;
    if (!enabled_) {
        return;
    }
    if (suspended) {
        wf_js_compass_stop();
    } else {
        wf_js_compass_start();
    }
}

bool WebCompass::HasHeading() const {
    return enabled_ && std::isfinite(wf_js_compass_heading());
}

namespace {

float Folded(double heading) {
    double folded = std::fmod(heading, 360.0);
    if (folded < 0.0) {
        folded += 360.0;
    }
    const auto result = static_cast<float>(folded);
    // A heading just below 360 rounds to 360 itself in single precision.
    return result >= 360.0f ? 0.0f : result;
}

}  // namespace

float WebCompass::TrueHeading() const {
    if (!enabled_) {
        return 0.0f;
    }
    const double heading = wf_js_compass_heading();
    return std::isfinite(heading) ? Folded(heading) : 0.0f;
}

}  // namespace wf
