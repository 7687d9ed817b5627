#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Mesh.h"

namespace wf {

// A surface the AR engine detected. The mesh is the engine's own object, in scene
// coordinates, with the first three vertices spanning the plane; the engine may change
// it in place as the surface grows.
struct XRSurface {
    enum class Type : int { UNSPECIFIED = 0, HORIZONTAL_PLANE = 1, VERTICAL_PLANE = 2 };

    int64_t id = 0;
    Type type = Type::UNSPECIFIED;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    MeshPtr mesh;

    // Id 0, unspecified, identity rotation, no mesh.
    static const XRSurface NO_SURFACE;

    bool operator==(const XRSurface& other) const {
        return id == other.id && type == other.type && rotation == other.rotation &&
               mesh == other.mesh;
    }
};

inline const XRSurface XRSurface::NO_SURFACE{};

}  // namespace wf
