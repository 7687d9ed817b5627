#pragma once

#include <string>

#include "platform/LinkOpener.h"

namespace wf {

// Opens web links in a new browser tab. Only web links (IsWebLink, the desktop's rule too)
// are opened: any other scheme (javascript:, data:, file:, intents) could run code in the
// page or reach outside it, so it is refused with PlatformError, which the engine logs as
// an error. The new tab gets no handle back to the app's page (noopener). Browsers open
// tabs only shortly after a touch; the link controls run within the frame that follows
// the tap.
class WebLinkOpener : public LinkOpener {
  public:
    void Open(const std::string& url) override;
};

}  // namespace wf
