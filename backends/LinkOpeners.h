#pragma once

#include <string>
#include <vector>

#include "platform/LinkOpener.h"

namespace wf {

// Keeps the links it is asked to open; tests and run scripts read them back.
class RecordingLinkOpener : public LinkOpener {
  public:
    void Open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// Opens links with the desktop's handler: runs xdg-open with the link as its one
// argument, never through a shell, so no text in the link is taken as a command.
class XdgLinkOpener : public LinkOpener {
  public:
    ~XdgLinkOpener() override;
    void Open(const std::string& url) override;

  private:
    void Reap();
    std::vector<int> children_;
};

}  // namespace wf
