/*
 * Creation checks for the grant first, so the log line and the request happen only while the
 * camera permission is missing.
 */
#include "app/AndroidCameraPermissions.h"

#include "platform/Engine.h"
#include "platform/Permissions.h"

namespace wf {

void AndroidCameraPermissions::OnCreate() {
    Permissions& permissions = GetEngine().GetPermissions();
    if (permissions.IsGranted(kCameraPermission)) {
        return;
    }
    GetEngine().GetLog().Info("Requesting Android Camera Permissions");
    permissions.Request(kCameraPermission);
}

}  // namespace wf
