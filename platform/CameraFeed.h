#pragma once

#include "platform/Picture.h"

namespace wf {

// The device camera's current picture, drawn behind the scene. The AR engine (or a
// simulation of it) provides it as a service (Engine::ProvideService<CameraFeed>); without
// one the renderer draws a plain backdrop.
class CameraFeed {
  public:
    virtual ~CameraFeed() = default;
    // This frame's picture, or null while there is none.
    virtual PicturePtr CurrentPicture() const = 0;
};

}  // namespace wf
