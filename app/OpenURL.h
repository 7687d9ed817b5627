#pragma once

#include <string>

#include "platform/Component.h"

namespace wf {

// A link control's handler: opens `url` with the system's link handler. Only plain web
// links (http, https) are opened; anything else is refused with a warning.
class OpenURL : public Component {
  public:
    std::string url;

    void OpenLink();
};

}  // namespace wf
