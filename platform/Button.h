#pragma once

#include "platform/Event.h"
#include "platform/Widget.h"

namespace wf {

// A control whose press fires its event. Presses come from the host's input in the
// frame's input phase; a control that is not active or not interactable ignores them.
class Button : public Widget {
  public:
    Event<> onPress;
    bool interactable = true;

    // Returns whether the press was taken.
    bool Press();
};

}  // namespace wf
