#include "ar/XRCameraController.h"

#include <cmath>

#include "ar/XRSession.h"
#include "platform/Camera.h"
#include "platform/Engine.h"

namespace wf {

void XRCameraController::OnEnable() {
    xr = nullptr;
    xr = &XRSession::Find(GetEngine());
    SetupCamera();
    initialized = true;
}

void XRCameraController::Initialize() {
    initialized = true;
    SetupCamera();
}

void XRCameraController::SetupCamera() {
    if (xr) {
        xr->SetupCamera(Owner().GetComponent<Camera>(), Owner().WorldPosition(),
                        Owner().WorldRotation(), scale);
    }
}

void XRCameraController::OnUpdate() {
    if (xr.Refresh(GetEngine())) {
        initialized = false;  // a new engine: set it up as the old one was
    }
    if (xr == nullptr) {
        return;  // no AR engine: the error was logged when enabled
    }
    if (!initialized) {
        Initialize();
    }
    const XRPose pose = xr->GetCameraPose();
    // A pose that is not a number would turn every ray and placement into one.
    if (std::isfinite(pose.position.x) && std::isfinite(pose.position.y) &&
        std::isfinite(pose.position.z)) {
        Owner().SetWorldPosition(pose.position);
    }
    if (IsUsableRotation(pose.rotation)) {
        Owner().SetWorldRotation(pose.rotation);
    }
}

}  // namespace wf
