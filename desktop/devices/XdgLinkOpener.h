#pragma once

#include <string>
#include <vector>

#include "platform/LinkOpener.h"

namespace wf {

// Opens links with the desktop's handler: runs xdg-open with the link as its one
// argument, never through a shell, so no text in the link is taken as a command. Only web
// links (IsWebLink: http, https) are opened; any other throws PlatformError.
class XdgLinkOpener : public LinkOpener {
  public:
    ~XdgLinkOpener() override;
    void Open(const std::string& url) override;

  private:
    void Reap();
    std::vector<int> children_;
};

}  // namespace wf
