#pragma once

#include "platform/Component.h"

namespace wf {

// Shows the backdrop of a label (the fill of the UiRect on the label's object) only
// while the label has text, faded with the label: a guidance line over the camera picture
// gets a pill behind it while it says something, and leaves nothing when it is empty.
class TextBackdrop : public Component {
  public:
    float opacity = 0.55f;  // the fill's alpha while the label shows at full opacity

  protected:
    void OnStart() override { OnUpdate(); }
    void OnUpdate() override;
};

}  // namespace wf
