#pragma once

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

  private:
    bool enabled_ = false;
};

}  // namespace wf
