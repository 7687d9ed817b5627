#pragma once

#include "ar/OnImageTargetDetected.h"
#include "ar/XRImageDetectionController.h"
#include "platform/Component.h"
#include "platform/Picture.h"
#include "platform/Ref.h"

namespace wf {

// Registers one picture's event with the image detection controller; MoveToTarget, as a
// listener of that event, puts this object on the detected picture.
class XRImageDetectionTargetController : public Component {
  public:
    Ref<XRImageDetectionController> controller;
    PicturePtr targetTexture;
    OnImageTargetDetected onImageTargetDetected;

    void MoveToTarget(const XRDetectedImageTarget& target);

  protected:
    void OnStart() override;
};

}  // namespace wf
