#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// Two operations for scene controls that bring the story object to the user: under the
// camera on the ground, and turned to the camera's heading.
class Relocate : public Component {
  public:
    Ref<SceneObject> cameraObject;
    Ref<SceneObject> aRSurface;
    Ref<SceneObject> arObject;

    // Upright, facing where the camera faces.
    void RotateObject();
    // Directly below the camera, 0.01 above the ground object.
    void MoveObject();
};

}  // namespace wf
