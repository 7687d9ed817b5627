#pragma once

#include "platform/Component.h"

namespace wf {

// Keeps the screen on while the app runs: at start it sets the screen's sleep time-out
// to never sleep. The setting is the device's and stays after the component is gone.
class NoScreenOff : public Component {
  protected:
    void OnStart() override;
};

}  // namespace wf
