#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ar/XRCapabilities.h"
#include "ar/XRDetectedImageTarget.h"
#include "ar/XRLightEstimate.h"
#include "ar/XRPose.h"
#include "ar/XRSurface.h"
#include "ar/XRWorldPoint.h"

namespace wf {

// One line of an AR recording (format in the README's "AR recordings"): what a phone's
// AR engine reported at one moment, in metres relative to the tracking origin. Absent
// parts keep their value from earlier frames, except points and targets, which are this
// frame's only.
struct ARFrame {
    // One surface as recorded.
    struct SurfaceRecord {
        int64_t id = 0;
        XRSurface::Type type = XRSurface::Type::UNSPECIFIED;
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        std::vector<glm::vec3> vertices;
        std::vector<int> triangles;
        std::vector<glm::vec3> normals;
        std::vector<glm::vec2> uvs;
    };

    // The ranges a recording's values keep, beyond which a line is refused: places within
    // kMaxDistance metres of the tracking origin (as sizes are), an exposure from
    // kMinExposure to kMaxExposure, a colour temperature from 0 to kMaxKelvin.
    static constexpr float kMaxDistance = 100000.0f;
    static constexpr float kMinExposure = -1.0f;
    static constexpr float kMaxExposure = 1.0f;
    static constexpr float kMaxKelvin = 100000.0f;

    double time = 0.0;
    std::optional<XRCapabilities> capabilities;
    std::optional<XRPose> camera;
    bool hasSurface = false;               // the line names the active surface
    std::optional<SurfaceRecord> surface;  // with hasSurface: the surface, or none
    std::vector<int64_t> lostSurfaces;
    std::vector<XRWorldPoint> points;
    std::optional<XRLightEstimate> light;
    std::vector<XRDetectedImageTarget> targets;
};

}  // namespace wf
