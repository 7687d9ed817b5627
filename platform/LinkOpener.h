#pragma once

#include <string>

namespace wf {

// Opens a link with the system's handler for it (the browser for web links).
class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    virtual void Open(const std::string& url) = 0;
};

}  // namespace wf
