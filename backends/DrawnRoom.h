#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ar/XRPose.h"
#include "platform/Picture.h"

namespace wf {

// The simulated phone's camera picture: a room (a tiled floor, a wall ahead, a ceiling)
// drawn by casting one ray a pixel, so that what the scene puts on the ground lines up
// with the floor in the picture.
class DrawnRoom {
  public:
    // The room seen by a camera at `pose` (metres, y up; the camera looks along its +z)
    // with a vertical field of view of `fieldOfView` degrees: a floor at height `floorY`,
    // a wall `wallDistance` ahead along +z and a ceiling above. RGB, rows bottom up.
    static PicturePtr Draw(const XRPose& pose, float fieldOfView, int width, int height,
                           float floorY, float wallDistance = 4.0f);

    // The same, kept: drawn again only when the pose, field of view, floor or size
    // differs from the last call's.
    PicturePtr View(const XRPose& pose, float fieldOfView, int width, int height, float floorY);

  private:
    struct Key {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float fieldOfView = 0.0f;
        float floorY = 0.0f;
        int width = 0;
        int height = 0;
        bool operator==(const Key&) const = default;
    };
    PicturePtr picture_;
    Key key_;
};

}  // namespace wf
