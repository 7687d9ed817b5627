/*
 * Converts between screen pixels and scene space for a camera placed by its object. Both
 * directions pass through normalised coordinates from -1 to 1 and choose in the same way between
 * the device's projection and the field of view. ScreenToWorldPoint builds on ScreenPointToRay,
 * and the pixel conversions share ScreenSize.
 */
#include "platform/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Engine.h"
#include "platform/Rotation.h"

namespace wf {

glm::vec2 Camera::ScreenSize() const {
    const glm::vec2 size = HasEngine() ? GetEngine().Touches().screenSize : glm::vec2(720, 1280);
    // At least one pixel a side, so that Aspect and ScreenPointToRay never divide by zero.
    return {std::max(size.x, 1.0f), std::max(size.y, 1.0f)};
}

float Camera::Aspect() const {
    const glm::vec2 s = ScreenSize();
    return s.x / s.y;
}

glm::mat4 Camera::ProjectionMatrix() const {
    if (device_) {
        return *device_;
    }
    return glm::perspectiveLH(glm::radians(fieldOfView), Aspect(), nearClip, farClip);
}

glm::mat4 Camera::ViewMatrix() const {
    // The object's scale is left out, so a scaled object does not stretch the view.
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), Owner().WorldPosition()) *
                            glm::mat4_cast(Owner().WorldRotation());
    return glm::inverse(world);
}

PhysicsRay Camera::ScreenPointToRay(const glm::vec2& p) const {
    const glm::vec2 size = ScreenSize();
    const float ndcX = 2.0f * p.x / size.x - 1.0f;
    const float ndcY = 2.0f * p.y / size.y - 1.0f;
    glm::vec3 local;
    if (device_) {
        // Any projection, off-centre too: the point of the near plane under the pixel.
        const glm::vec4 near = glm::inverse(*device_) * glm::vec4(ndcX, ndcY, -1.0f, 1.0f);
        local = glm::vec3(near) / near.w;
    } else {
        const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        // At 60 degrees on a 720 by 1280 screen, the top centre pixel (360, 1280) gives (0, 0.577,
        // 1), which is 30 degrees up.
        local = glm::vec3(ndcX * tanHalf * Aspect(), ndcY * tanHalf, 1.0f);
    }
    PhysicsRay ray;
    ray.origin = Owner().WorldPosition();
    ray.direction = glm::normalize(Owner().WorldRotation() * local);
    return ray;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& p) const {
    const PhysicsRay ray = ScreenPointToRay({p.x, p.y});
    const float along = glm::dot(ray.direction, Forward(Owner().WorldRotation()));
    // The depth is measured along the forward axis, so a slanted ray must go further: 60 degrees
    // off the axis the cosine is 0.5, and depth 2 is reached at distance 4.
    return ray.PointAt(p.z / along);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& w) const {
    const glm::vec3 local = glm::inverse(Owner().WorldRotation()) * (w - Owner().WorldPosition());
    const glm::vec2 size = ScreenSize();
    float ndcX = 0.0f;
    float ndcY = 0.0f;
    if (device_) {
        const glm::vec4 clip = *device_ * glm::vec4(local, 1.0f);
        ndcX = clip.x / clip.w;
        ndcY = clip.y / clip.w;
    } else {
        const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        ndcX = local.x / (local.z * tanHalf * Aspect());
        ndcY = local.y / (local.z * tanHalf);
    }
    // On the field-of-view path a point behind the camera has its x and y mirrored; test for a
    // positive z before using them.
    return {(ndcX + 1.0f) * 0.5f * size.x, (ndcY + 1.0f) * 0.5f * size.y, local.z};
}

Camera* Camera::Main(const Engine& engine) {
    SceneObject* object = engine.FindWithTag("MainCamera");
    return object != nullptr ? object->GetComponent<Camera>() : nullptr;
}

Camera& Camera::RequireMain(const Engine& engine) {
    Camera* camera = Main(engine);
    if (camera == nullptr) {
        throw PlatformError(
            "There is no main camera: no Camera on an object tagged \"MainCamera\"");
    }
    return *camera;
}

}  // namespace wf
