#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wf {

enum class PixelFormat { RGB24, RGBA32, Gray8 };

int BytesPerPixel(PixelFormat format);

// A picture held in memory: raw bytes in a pixel format, rows from the bottom up (row 0
// is the bottom row), as textures and the AR engine's detection images hold them.
struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::RGBA32;
    std::vector<uint8_t> bytes;

    size_t RowBytes() const {
        return static_cast<size_t>(width) * static_cast<size_t>(BytesPerPixel(format));
    }
    bool Empty() const { return width <= 0 || height <= 0 || bytes.empty(); }
    // The bytes of one pixel; (0, 0) is the bottom-left corner.
    const uint8_t* Pixel(int x, int y) const {
        return bytes.data() + static_cast<size_t>(y) * RowBytes() +
               static_cast<size_t>(x) * static_cast<size_t>(BytesPerPixel(format));
    }
    uint8_t* Pixel(int x, int y) {
        return bytes.data() + static_cast<size_t>(y) * RowBytes() +
               static_cast<size_t>(x) * static_cast<size_t>(BytesPerPixel(format));
    }
};

using PicturePtr = std::shared_ptr<const Picture>;

}  // namespace wf
