#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace wf {

// A feature point the AR engine tracks this frame, in scene coordinates.
struct XRWorldPoint {
    int64_t id = 0;
    glm::vec3 position{0.0f};
    float confidence = 0.0f;
};

}  // namespace wf
