#pragma once

#include "platform/Picture.h"

namespace wf {

// Takes the picture of the screen: the renderer draws the scene as it stands at the moment
// of the call (objects hidden just before are absent) and reads it back. The gallery saver
// uses it for screenshots.
class FrameCapture {
  public:
    virtual ~FrameCapture() = default;
    // The frame as RGBA32, rows from the bottom up; null when nothing can be drawn.
    virtual PicturePtr CaptureFrame() = 0;
};

}  // namespace wf
