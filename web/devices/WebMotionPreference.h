#pragma once

#include "platform/MotionPreference.h"

namespace wf {

// The browser's prefers-reduced-motion media query: the phone's "reduce motion" (or
// "remove animations") setting as the page sees it. Read afresh on each question, so a
// change of the setting takes effect at the next fade without a reload.
class WebMotionPreference : public MotionPreference {
  public:
    bool ReduceMotion() const override;
};

}  // namespace wf
