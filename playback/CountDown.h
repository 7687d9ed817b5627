#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"

namespace wf {

// Counts seconds down in a text, then hides a panel. The first countdown starts at 5,
// every later one at 3.
class CountDown : public Component {
  public:
    Ref<TextLabel> counter;
    Ref<SceneObject> panelToClose;

    void Count();

    int32_t Secs() const { return secs; }

  private:
    Sequence StartCountdown();

    int32_t secs = 5;
};

}  // namespace wf
