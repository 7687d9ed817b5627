#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace wf {

// The one Euler convention of the engine: angles in degrees (x pitch, y yaw, z roll),
// applied as roll about z, then pitch about x, then yaw about y, in a left-handed frame
// with y up, z forward and x to the right. A positive yaw turns forward toward +x and a
// positive pitch tilts forward downward.
glm::quat EulerToQuat(const glm::vec3& degrees);

// The inverse of EulerToQuat: pitch in [-90, 90], yaw and roll in [0, 360).
glm::vec3 QuatToEuler(const glm::quat& rotation);

// Forward (0, 0, 1), up and right turned by a rotation.
glm::vec3 Forward(const glm::quat& rotation);
glm::vec3 Up(const glm::quat& rotation);
glm::vec3 Right(const glm::quat& rotation);

}  // namespace wf
