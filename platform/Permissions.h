#pragma once

#include <string>

namespace wf {

// The runtime permission the AR view needs to read the camera.
inline constexpr const char* kCameraPermission = "android.permission.CAMERA";

// The device's runtime permissions. A request hands the question to the system, which
// shows its own dialog; the answer arrives later, if at all, and is read by checking again.
class Permissions {
  public:
    virtual ~Permissions() = default;
    virtual bool IsGranted(const std::string& permission) const = 0;
    // Asks the system for the permission; does not wait for the user's answer.
    virtual void Request(const std::string& permission) = 0;
};

}  // namespace wf
