/*
 * Polls touches each frame, turns a lone new touch into a world position by ray hit or camera
 * projection, and hands that to CreateObject.
 */
#include "ar/PlaceObject.h"

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Primitives.h"

namespace wf {

void PlaceObject::OnUpdate() {
    const TouchInput& touches = GetEngine().Touches();
    // Holding or dragging leaves Began, so one press places one object; a second finger makes the
    // count 2 and places nothing.
    if (touches.TouchCount() != 1 || touches.GetTouch(0).phase != TouchPhase::Began) {
        return;
    }
    const glm::vec2 screen = touches.GetTouch(0).position;
    // Ground beyond 100 units counts as a miss and takes the camera fallback.
    const auto hit =
        Physics::RaycastFromMainCamera(GetEngine(), screen, 100.0f, Layers::Mask("Surface"));
    if (hit) {
        CreateObject({hit->point.x, hit->point.y + heightAdjustment, hit->point.z});
        return;
    }
    // No ground under the finger: here the adjustment counts in screen pixels.
    const Camera& camera = Camera::RequireMain(GetEngine());
    CreateObject(
        camera.ScreenToWorldPoint({screen.x, screen.y + heightAdjustment, distanceFromCamera}));
}

void PlaceObject::CreateObject(const glm::vec3& place) {
    static const Template cube = [] { return Primitives::CreateCube("Cube"); };
    SceneObject& object =
        GetEngine().Instantiate(objectTemplate ? objectTemplate : cube, GetEngine().SceneRoot());
    object.SetWorldPosition(place);
    object.SetLocalScale(glm::vec3(objectScale));
    myObj = object;
    ++placedCount_;
    // Raised last, so listeners reading LastPlaced or PlacedCount already see this object.
    onPlaced.Invoke(GetEngine().GetLog());
}

}  // namespace wf
