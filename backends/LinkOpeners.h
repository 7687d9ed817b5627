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

}  // namespace wf
