#include "ar/XRCameraController.h"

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
    if (xr != nullptr) {
        xr->SetupCamera(Owner().GetComponent<Camera>(), Owner().WorldPosition(),
                        Owner().WorldRotation(), scale);
    }
}

void XRCameraController::OnUpdate() {
    if (xr == nullptr) {
        return;  // no AR engine: the error was logged when enabled
    }
    if (!initialized) {
        Initialize();
    }
    const XRPose pose = xr->GetCameraPose();
    Owner().SetWorldPosition(pose.position);
    Owner().SetWorldRotation(pose.rotation);
}

}  // namespace wf
