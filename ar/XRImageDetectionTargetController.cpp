/*
 * Links one picture to the detection controller's callbacks, with the picture's name as the key. A
 * listener such as MoveToTarget must be in onImageTargetDetected before OnStart, which registers a
 * copy.
 */
#include "ar/XRImageDetectionTargetController.h"

#include "ar/XRPose.h"
#include "platform/Engine.h"

namespace wf {

void XRImageDetectionTargetController::OnStart() {
    if (!controller) {
        GetEngine().GetLog().Error("You have to select an XRImageDetectionController");
        return;
    }
    if (!targetTexture) {
        GetEngine().GetLog().Error("The image target on \"" + Owner().Path() +
                                   "\" has no target picture");
        return;
    }
    controller->SetCallbackOnTarget(targetTexture->name, onImageTargetDetected);
}

void XRImageDetectionTargetController::MoveToTarget(const XRDetectedImageTarget& target) {
    Owner().SetWorldPosition(target.position);
    // An unusable rotation leaves the object turned as it was, though it still moves.
    if (IsUsableRotation(target.rotation)) {
        Owner().SetWorldRotation(target.rotation);
    }
}

}  // namespace wf
