#pragma once

#include "platform/Picture.h"

namespace wf {

// A picture the scene wants recognised, with its real printed width. The picture's own
// name is the target name.
struct XRDetectionTexture {
    PicturePtr tex;
    float widthInMeters = 0.0f;
};

}  // namespace wf
