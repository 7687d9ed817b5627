#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ar/XRDetectionTexture.h"
#include "platform/Picture.h"
#include "platform/PlatformError.h"

namespace wf {

// A picture in the form the AR engine searches for.
struct XRDetectionImage {
    enum class Encoding : int { UNSPECIFIED = 0, RGB24 = 1, RGB24_INVERTED_Y = 2 };

    int32_t widthInPixels = 0;
    int32_t heightInPixels = 0;
    float targetWidthInMeters = 0.0f;
    Encoding encoding = Encoding::UNSPECIFIED;
    std::vector<uint8_t> imageData;

    // Three bytes per pixel (R, G, B), rows from the bottom up; a picture in another
    // pixel format is converted first. A missing picture, or one with fewer bytes than
    // its size needs, throws a PlatformError naming it.
    static XRDetectionImage FromDetectionTexture(const XRDetectionTexture& texture) {
        if (!texture.tex) {
            throw PlatformError("A detection texture has no picture");
        }
        const Picture& pic = *texture.tex;
        if (pic.width <= 0 || pic.height <= 0) {
            throw PlatformError("The detection picture \"" + pic.name + "\" has no pixels");
        }
        const size_t pixels = static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height);
        const size_t bpp = static_cast<size_t>(BytesPerPixel(pic.format));
        if (pic.bytes.size() < pixels * bpp) {
            throw PlatformError("The detection picture \"" + pic.name + "\" has " +
                                std::to_string(pic.bytes.size()) + " bytes, " +
                                std::to_string(pixels * bpp) + " expected");
        }
        XRDetectionImage image;
        image.widthInPixels = pic.width;
        image.heightInPixels = pic.height;
        image.targetWidthInMeters = texture.widthInMeters;
        image.encoding = Encoding::RGB24_INVERTED_Y;
        if (pic.format == PixelFormat::RGB24) {
            image.imageData.assign(pic.bytes.begin(),
                                   pic.bytes.begin() + static_cast<std::ptrdiff_t>(pixels * 3));
            return image;
        }
        image.imageData.resize(pixels * 3);
        for (size_t i = 0; i < pixels; ++i) {
            const uint8_t* src = pic.bytes.data() + i * bpp;
            uint8_t* dst = image.imageData.data() + i * 3;
            if (pic.format == PixelFormat::Gray8) {
                dst[0] = dst[1] = dst[2] = src[0];
            } else {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
            }
        }
        return image;
    }
};

}  // namespace wf
