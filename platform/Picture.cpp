/*
 * Maps a pixel format to its bytes per pixel; a value outside the enum gives 4.
 */
#include "platform/Picture.h"

namespace wf {

int BytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGB24:
            return 3;
        case PixelFormat::RGBA32:
            return 4;
        case PixelFormat::Gray8:
            return 1;
    }
    return 4;
}

}  // namespace wf
