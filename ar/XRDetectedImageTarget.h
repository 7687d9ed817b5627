#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace wf {

// A picture the AR engine found in the camera view, named as in the detection images.
struct XRDetectedImageTarget {
    enum class TrackingState : int {
        UNSPECIFIED = 0,
        FULL_TRACKING = 1,
        LAST_KNOWN_POSE = 2,
        NOT_TRACKING = 3,
    };

    int64_t id = 0;
    std::string name;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float width = 0.0f;
    float height = 0.0f;
    TrackingState trackingState = TrackingState::UNSPECIFIED;
};

}  // namespace wf
