/*
 * Hands out one shared picture at each capture, or null if none was set.
 */
#include "backends/StillFrameCapture.h"

#include <memory>

namespace wf {

PicturePtr StillFrameCapture::CaptureFrame() {
    ++captures_;
    // Runs before still_ is read, so a hook that calls SetStill changes the picture this very
    // capture returns.
    if (onCapture) {
        onCapture();
    }
    return still_;
}

PicturePtr StillFrameCapture::Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    auto picture = std::make_shared<Picture>();
    picture->name = "still";
    picture->width = width;
    picture->height = height;
    picture->format = PixelFormat::RGBA32;
    picture->bytes.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int i = 0; i < width * height; ++i) {
        picture->bytes.insert(picture->bytes.end(), {r, g, b, 255});
    }
    return picture;
}

}  // namespace wf
