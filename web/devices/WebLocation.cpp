/*
 * Answers location questions by asking the page each time; the object holds no state, so several
 * instances would share the page's one watch.
 */
#include "web/devices/WebLocation.h"

#include <cmath>

extern "C" {
int wf_js_location_available();
void wf_js_location_start();
void wf_js_location_stop();
int wf_js_location_status();
double wf_js_location_latitude();
double wf_js_location_longitude();
}

namespace wf {

WebLocation::~WebLocation() {
    wf_js_location_stop();
}

bool WebLocation::IsEnabledByUser() const {
    return wf_js_location_available() != 0;
}

void WebLocation::Start() {
    wf_js_location_start();
}

LocationStatus WebLocation::Status() const {
    // The JS library's codes, see web/js/location.js.
    switch (wf_js_location_status()) {
        case 1:
            return LocationStatus::Initializing;
        case 2:
            return LocationStatus::Running;
        case 3:
            return LocationStatus::Failed;
        // Any code other than 1 to 3 counts as stopped.
        default:
            return LocationStatus::Stopped;
    }
}

LocationReading WebLocation::LastReading() const {
    const double latitude = wf_js_location_latitude();
    const double longitude = wf_js_location_longitude();
    // The page checks them too; a reading outside the globe is no reading.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90.0 ||
        std::abs(longitude) > 180.0) {
        // The isfinite tests are needed because NaN > 90.0 is false and would pass the range
        // tests; exactly 90 and 180 are accepted.
        return {};
    }
    // Near longitude 180 a float steps by about 0.000015 degrees, under two metres on the ground.
    return {static_cast<float>(latitude), static_cast<float>(longitude)};
}

}  // namespace wf
