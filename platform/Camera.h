#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/PhysicsRay.h"

namespace wf {

class Engine;

// A perspective camera at its object's placement, looking along the object's forward
// axis (+z). Screen points are pixels with the origin at the bottom left, on the
// screen size the host gives the engine (TouchInput::screenSize).
class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 1000.0f;

    // The device camera's own projection (a browser's AR view gives one each frame), in
    // place of the one made from the field of view; rays and screen points follow it too.
    // It maps camera space (+z ahead) to clip space with depth -1..1.
    void SetDeviceProjection(std::optional<glm::mat4> projection) { device_ = projection; }
    const std::optional<glm::mat4>& DeviceProjection() const { return device_; }

    glm::vec2 ScreenSize() const;
    float Aspect() const;
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewMatrix() const;

    // The ray from the camera's position through a screen point.
    PhysicsRay ScreenPointToRay(const glm::vec2& screenPoint) const;
    // The scene point under screen point (x, y) at depth z in front of the camera
    // (measured along its forward axis).
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screenPointAndDepth) const;
    // Screen pixels (x, y) and depth in front of the camera (z) of a scene point.
    glm::vec3 WorldToScreenPoint(const glm::vec3& worldPoint) const;

    // The camera on the object tagged "MainCamera", or nullptr.
    static Camera* Main(const Engine& engine);
    // The same, throwing a PlatformError when there is none.
    static Camera& RequireMain(const Engine& engine);

  private:
    std::optional<glm::mat4> device_;
};

}  // namespace wf
