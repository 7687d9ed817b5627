/*
 * Encodes, reads and compares pictures. WritePng goes through EncodePng, which collects
 * stb_image_write's output in a string, and ReadPng goes through PictureDecoder and asks for RGBA,
 * the one format MeanDifference accepts. The stb implementation is compiled into this file with
 * internal linkage, so it cannot clash with another copy in the program.
 */
#include "backends/RenderImage.h"

#include <algorithm>
#include <cstdlib>

#include "backends/AtomicFile.h"
#include "backends/PictureDecoder.h"
#include "platform/PlatformError.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace wf {

namespace {

// Receives encoded bytes from stb, with the output string as context; appending keeps the result
// right however many pieces arrive.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

}  // namespace

std::string RenderImage::EncodePng(const Picture& picture) {
    if (picture.Empty() ||
        (picture.format != PixelFormat::RGBA32 && picture.format != PixelFormat::RGB24)) {
        throw PlatformError("Cannot encode an empty picture or one that is not RGB or RGBA as PNG");
    }
    const int channels = BytesPerPixel(picture.format);
    const int stride = static_cast<int>(picture.RowBytes());
    std::string out;
    // The picture's rows run bottom up and PNG's top down: start at the last row and step back.
    const uint8_t* top =
        picture.bytes.data() + static_cast<size_t>(picture.height - 1) * picture.RowBytes();
    // With 3 rows of 8 bytes, the start is at offset 16 and a stride of -8 leads on to 8 and then
    // 0.
    if (stbi_write_png_to_func(Append, &out, picture.width, picture.height, channels, top,
                               -stride) == 0) {
        throw PlatformError("PNG encoding failed");
    }
    return out;
}

void RenderImage::WritePng(const Picture& picture, const std::string& path) {
    // Encoding finishes before the file is touched, so a picture that cannot be encoded leaves an
    // existing file as it was.
    WriteFileAtomically(path, EncodePng(picture));
}

Picture RenderImage::ReadPng(const std::string& path) {
    // The path doubles as the picture's name, which is how decoding errors come to name the file.
    PicturePtr decoded =
        PictureDecoder::Decode(ReadWholeFile(path), path, PictureDecoder::Layout::Rgba);
    return *decoded;
}

double RenderImage::MeanDifference(const Picture& a, const Picture& b) {
    // Other formats and empty pictures also give -1, which no real mean can be; the empty check
    // also prevents a division by zero.
    if (a.width != b.width || a.height != b.height || a.format != PixelFormat::RGBA32 ||
        b.format != PixelFormat::RGBA32 || a.bytes.size() != b.bytes.size() || a.bytes.empty()) {
        return -1.0;
    }
    // Needs 64 bits: 4096x2048 RGBA pixels that differ by 255 throughout add up to about 8.5
    // billion.
    uint64_t sum = 0;
    for (size_t i = 0; i < a.bytes.size(); ++i) {
        sum += static_cast<uint64_t>(std::abs(int(a.bytes[i]) - int(b.bytes[i])));
    }
    // Alpha counts too: in a picture of two pixels, one channel off by 16 gives 16 / 8 = 2.
    return static_cast<double>(sum) / static_cast<double>(a.bytes.size());
}

Picture RenderImage::Difference(const Picture& a, const Picture& b) {
    Picture d;
    d.name = "difference";
    d.width = a.width;
    d.height = a.height;
    d.format = PixelFormat::RGBA32;
    d.bytes.assign(static_cast<size_t>(a.width) * static_cast<size_t>(a.height) * 4, 0);
    const bool same =
        a.width == b.width && a.height == b.height && a.bytes.size() == b.bytes.size();
    for (size_t p = 0; p + 3 < d.bytes.size() && p + 3 < a.bytes.size(); p += 4) {
        // Stays at 255 when the sizes differ, which turns every pixel drawn fully red.
        int worst = 255;
        if (same) {
            worst = 0;
            // Leaves alpha out, so a difference in alpha alone does not show here.
            for (size_t c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(int(a.bytes[p + c]) - int(b.bytes[p + c])));
            }
        }
        // Dividing by 12 averages three channels and dims the result to a quarter: white becomes
        // 63. A difference of 10 then gives a red of 63 + 80 = 143, and one of 32 or more always
        // saturates.
        const int grey = (a.bytes[p] + a.bytes[p + 1] + a.bytes[p + 2]) / 12;
        d.bytes[p] = static_cast<uint8_t>(std::min(255, grey + worst * 8));
        d.bytes[p + 1] = static_cast<uint8_t>(grey);
        d.bytes[p + 2] = static_cast<uint8_t>(grey);
        d.bytes[p + 3] = 255;
    }
    return d;
}

}  // namespace wf
