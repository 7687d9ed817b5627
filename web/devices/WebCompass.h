#pragma once

#include <cstdint>

#include "platform/Compass.h"

namespace wf {

// The heading from the browser's device orientation events. Only an absolute orientation
// gives a heading: "deviceorientationabsolute" (Chrome), a "deviceorientation" that says it
// is absolute (Firefox), or Safari's webkitCompassHeading. A relative orientation, or none
// (a desktop, a phone without a magnetometer), is a device without a compass: the heading
// reads 0, as the simulated compass without a heading does. Safari lets a page read the
// orientation only after the user has allowed it from a touch, so the page asks at the
// first touch after the compass is enabled.
class WebCompass : public Compass {
  public:
    WebCompass() = default;
    ~WebCompass() override;
    WebCompass(const WebCompass&) = delete;
    WebCompass& operator=(const WebCompass&) = delete;

    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return enabled_; }
    float TrueHeading() const override;

    // Whether the browser has reported an absolute heading since the compass was enabled.
    bool HasHeading() const;
    // How many times the app has switched the compass on (also when it already was), so
    // that the host can tell which scene wants it.
    uint64_t Enables() const { return enables_; }
    // The page is hidden: the heading stops (and reads 0) until it is resumed, while the
    // app's own switch stays as it is.
    void Suspend(bool suspended);

  private:
    bool enabled_ = false;
    bool suspended_ = false;
    uint64_t enables_ = 0;
};

}  // namespace wf
