/*
 * Copies the camera's yaw, or its x and z, to arObject; the references used must be set
 * beforehand.
 */
#include "ar/Relocate.h"

namespace wf {

void Relocate::RotateObject() {
    arObject->SetWorldEuler({0.0f, cameraObject->WorldEuler().y, 0.0f});
}

void Relocate::MoveObject() {
    const glm::vec3 camera = cameraObject->WorldPosition();
    arObject->SetWorldPosition({camera.x, aRSurface->WorldPosition().y + 0.01f, camera.z});
}

}  // namespace wf
