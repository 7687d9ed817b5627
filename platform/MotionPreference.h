#pragma once

namespace wf {

class Engine;

// The device's wish for less motion on screen (an accessibility setting of the phone).
// Components that animate for show, not for meaning (fades, a turning spinner), ask it and
// jump to their end state instead. A host that has the setting provides it as a service of
// the engine; without one, motion is kept, as on the desktop.
class MotionPreference {
  public:
    virtual ~MotionPreference() = default;
    virtual bool ReduceMotion() const = 0;

    // Whether the engine's host asks for less motion (false when it has no such setting).
    static bool Reduced(const Engine& engine);
};

}  // namespace wf
