#pragma once

#include <stdexcept>
#include <string>

namespace wf {

// What a failing platform call throws. The engine catches it at the boundary of the
// hook, handler or sequence step that made the call and logs its message as an error.
class PlatformError : public std::runtime_error {
  public:
    explicit PlatformError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace wf
