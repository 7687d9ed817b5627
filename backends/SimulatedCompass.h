#pragma once

#include "platform/Compass.h"

namespace wf {

// A compass whose heading a test or run script sets. Like a phone's, it reads 0 until
// it is enabled, and reports the heading folded into 0..360.
class SimulatedCompass : public Compass {
  public:
    // The bearing the simulated device faces, degrees clockwise from true north.
    float heading = 0.0f;

    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return enabled_; }
    float TrueHeading() const override;

    // How often it was switched on.
    int EnableCount() const { return enables_; }

  private:
    bool enabled_ = false;
    int enables_ = 0;
};

}  // namespace wf
