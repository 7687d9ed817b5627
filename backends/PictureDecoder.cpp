/*
 * Turns PNG bytes into a Picture in one pass through a libspng context. Decode checks the
 * signature, then the header and its declared size, then picks a pixel format, and only after that
 * allocates and decodes. The decoded rows are finally copied in reverse order into the Picture.
 * Each failure leaves as a PlatformError that carries the caller's name for the picture.
 */
#include "backends/PictureDecoder.h"

#include <cstring>
#include <memory>
#include <vector>

#include <spng.h>

#include "platform/PlatformError.h"

namespace wf {

namespace {

// The array also holds the literal's terminating zero, so comparisons state the length 8
// themselves.
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
// Text and other ancillary chunks are not used; a file may not make the decoder hold more
// than this of them.
constexpr size_t kMaxChunkBytes = 4u * 1024u * 1024u;
// The limit above is for one chunk; this one is for all the chunks libspng keeps together.
constexpr size_t kMaxCachedChunkBytes = 8u * 1024u * 1024u;

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}  // namespace

bool PictureDecoder::LooksLikePng(const std::string& bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0;
}

PicturePtr PictureDecoder::Decode(const std::string& bytes, const std::string& name,
                                  Layout layout) {
    if (!LooksLikePng(bytes)) {
        throw PlatformError("Picture \"" + name + "\" is not a PNG picture");
    }
    // Always throws, so the code after a call to it can rely on the step having succeeded.
    const auto fail = [&](const std::string& what, int error) {
        throw PlatformError("Picture \"" + name + "\" " + what + ": " + spng_strerror(error));
    };
    // The deleter frees the context on every way out, including the throws below.
    std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(0));
    if (!ctx) {
        throw PlatformError("Picture \"" + name + "\" could not be decoded: out of memory");
    }
    spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxCachedChunkBytes);
    if (const int e = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()); e != 0) {
        fail("could not be read", e);
    }
    spng_ihdr ihdr{};
    if (const int e = spng_get_ihdr(ctx.get(), &ihdr); e != 0) {
        fail("has no readable header", e);
    }
    // Both limits matter: 4096x2048 is exactly 8388608 pixels and passes, while 4096x4096 keeps
    // within the side limit but has twice the pixels allowed.
    if (ihdr.width > kMaxSide || ihdr.height > kMaxSide ||
        static_cast<uint64_t>(ihdr.width) * ihdr.height > kMaxPixels) {
        throw PlatformError("Picture \"" + name + "\" declares " + std::to_string(ihdr.width) +
                            "x" + std::to_string(ihdr.height) +
                            " pixels, more than a picture may have (" + std::to_string(kMaxSide) +
                            " a side, " + std::to_string(kMaxPixels) + " in all)");
    }
    spng_trns trns{};
    // A nonzero result, as when the file has no tRNS chunk, counts as no transparency.
    const bool transparency = spng_get_trns(ctx.get(), &trns) == 0;
    const bool alpha = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                       ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || transparency;
    // libspng's G8 output takes grey of at most 8 bits, so 16-bit grey goes to RGB24 under the
    // Natural layout.
    const bool grey = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE && ihdr.bit_depth <= 8;

    PixelFormat format = PixelFormat::RGBA32;
    int spngFormat = SPNG_FMT_RGBA8;
    if (layout == Layout::Natural && !alpha) {
        format = grey ? PixelFormat::Gray8 : PixelFormat::RGB24;
        spngFormat = grey ? SPNG_FMT_G8 : SPNG_FMT_RGB8;
    }
    size_t size = 0;
    if (const int e = spng_decoded_image_size(ctx.get(), spngFormat, &size); e != 0) {
        fail("could not be decoded", e);
    }
    std::vector<uint8_t> pixels(size);
    // Without this flag the transparency of a tRNS chunk would not reach the alpha channel.
    const int flags = format == PixelFormat::RGBA32 ? SPNG_DECODE_TRNS : 0;
    if (const int e = spng_decode_image(ctx.get(), pixels.data(), size, spngFormat, flags);
        e != 0) {
        fail("could not be decoded", e);
    }

    auto picture = std::make_shared<Picture>();
    picture->name = name;
    picture->width = static_cast<int>(ihdr.width);
    picture->height = static_cast<int>(ihdr.height);
    picture->format = format;
    const size_t row = picture->RowBytes();
    // The copies below step through both buffers by this row size, so it must agree with libspng's
    // total.
    if (row * ihdr.height != size) {
        throw PlatformError("Picture \"" + name + "\" decoded to an unexpected size");
    }
    picture->bytes.resize(size);
    // The file stores the top row first; pictures keep the bottom row first.
    for (uint32_t y = 0; y < ihdr.height; ++y) {
        // With a height of 3, file row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
        std::memcpy(picture->bytes.data() + static_cast<size_t>(ihdr.height - 1 - y) * row,
                    pixels.data() + static_cast<size_t>(y) * row, row);
    }
    return picture;
}

}  // namespace wf
