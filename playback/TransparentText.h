#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TextLabel.h"

namespace wf {

// Makes a text half transparent and back, at once.
class TransparentText : public Component {
  public:
    Ref<TextLabel> transObject;

    static constexpr float kTransparentOpacity = 0.3f;

    void TransparencyOn();
    void TransparencyOff();
};

}  // namespace wf
