#pragma once

#include "platform/Picture.h"

namespace wf {

// The pictures the scenes draw that no content file holds, made in code so that every
// host shows the same: each is made once and shared. Pictures meant to be tinted (the
// spinner, the vignette, the icons) are white with the shape in their alpha, so an image
// widget's colour gives them theirs.
class ScenePictures {
  public:
    // A ring with a gap and a fading tail: the busy spinner.
    static PicturePtr Spinner();
    // Clear in the middle, opaque towards the edges and corners: the loading screen's
    // vignette.
    static PicturePtr Vignette();
    // A landscape at one of three times of day (0 dawn, 1 noon, 2 dusk; others wrap): the
    // loading screen's background series.
    static PicturePtr Backdrop(int index);
    // A muted tile with hills and a sun: a story's thumbnail when its own is missing.
    static PicturePtr Placeholder();
    // A camera: the photo control's icon.
    static PicturePtr CameraIcon();
};

}  // namespace wf
