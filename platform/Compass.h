#pragma once

namespace wf {

// The device compass. It reports nothing until enabled; once enabled, the heading is the
// bearing the device faces, in degrees clockwise from true north.
class Compass {
  public:
    virtual ~Compass() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    // Degrees clockwise from true north, 0 to 360; 0 while the compass is off.
    virtual float TrueHeading() const = 0;
};

}  // namespace wf
