/*
 * Builds small PNG files byte by byte and checks what PictureDecoder makes of them, both the
 * pixels of sound files and the error text for broken ones. The helpers stack up as the format
 * does: raw rows go into a zlib stream, that into a chunk with its checksum, and the chunks follow
 * the signature. A case can so spoil one layer and leave the others right, which shows which check
 * in the decoder refused it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backends/DesktopGallery.h"
#include "backends/PictureDecoder.h"
#include "platform/PlatformError.h"

namespace wf {
namespace {

// The CRC-32 that PNG chunks carry, computed bit by bit from the low end, starting with all ones
// and inverted at the end.
uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // Without the cast, a signed char from 0x80 up would be sign-extended and disturb the
        // upper 24 bits.
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k) {
            // The subtraction gives a mask of all ones if the low bit is set and zero if not, so
            // the polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

std::string BigEndian(uint32_t value) {
    // Most significant byte first: 258 becomes 00 00 01 02.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// One chunk with its length and a checksum that is right unless `crc` is given.
std::string Chunk(const std::string& type, const std::string& data, int64_t crc = -1) {
    // The length counts the data alone, while the checksum covers type and data. The parameter is
    // 64 bits wide so that -1 stays apart from every 32-bit checksum, 0 included.
    return BigEndian(static_cast<uint32_t>(data.size())) + type + data +
           BigEndian(crc >= 0 ? static_cast<uint32_t>(crc) : Crc32(type + data));
}

// 8-bit grey, the given declared size.
std::string Header(uint32_t width, uint32_t height) {
    return Chunk("IHDR",
                 BigEndian(width) + BigEndian(height) + std::string("\x08\x00\x00\x00\x00", 5));
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

// A zlib stream of stored (uncompressed) blocks: what IDAT holds, without a compressor.
std::string Stored(const std::string& raw) {
    std::string out("\x78\x01", 2);
    out += '\x01';
    // A stored block has a 16-bit length followed by its complement, so `raw` must stay below
    // 65536 bytes. Three bytes give 03 00 FC FF.
    const auto n = static_cast<uint16_t>(raw.size());
    out += {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8), static_cast<char>(~n & 0xFF),
            static_cast<char>((~n >> 8) & 0xFF)};
    out += raw;
    // Adler-32 over the uncompressed bytes. For 00 10 F0, a goes 1, 17, 257 and b goes 1, 18, 275,
    // so the stream ends in 01 13 01 01.
    uint32_t a = 1, b = 0;
    for (const char c : raw) {
        a = (a + static_cast<uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return out + BigEndian((b << 16) | a);
}

// A 2×1 grey picture, whole and right.
std::string GoodGrey() {
    // The leading 00 is the row's filter type, none; the two pixels follow it.
    return kSignature + Header(2, 1) + Chunk("IDAT", Stored(std::string("\x00\x10\xF0", 3))) +
           Chunk("IEND", "");
}

std::string ErrorOf(const std::string& bytes) {
    try {
        PictureDecoder::Decode(bytes, "Thumbnail/X");
    } catch (const PlatformError& e) {
        return e.what();
    }
    // Matches no expected error, so a bad file that decodes after all fails its case.
    return "(decoded)";
}

TEST(PictureDecoder, DecodesAWellFormedPngBottomRowFirst) {
    const PicturePtr grey = PictureDecoder::Decode(GoodGrey(), "g");
    ASSERT_EQ(grey->format, PixelFormat::Gray8);
    EXPECT_EQ(grey->bytes, (std::vector<uint8_t>{0x10, 0xF0}));

    // Two rows with different values, so a flipped order would show; three bytes to a row would
    // also reveal padding.
    Picture picture;
    picture.width = 1;
    picture.height = 2;
    picture.format = PixelFormat::RGB24;
    picture.bytes = {10, 20, 30, 200, 210, 220};  // bottom row first
    const std::string png = DesktopGallery::EncodePng(picture);
    EXPECT_EQ(PictureDecoder::Decode(png, "rgb")->bytes, picture.bytes);
    const PicturePtr rgba = PictureDecoder::Decode(png, "rgba", PictureDecoder::Layout::Rgba);
    EXPECT_EQ(rgba->bytes, (std::vector<uint8_t>{10, 20, 30, 255, 200, 210, 220, 255}));
}

// Hostile files, each a clear error naming the picture, found in bounded time and memory.
TEST(PictureDecoder, RefusesHostilePicturesWithAClearError) {
    const std::string good = GoodGrey();
    // Each `error` is the start of the message. The 4096x2049 case has no IDAT at all, so its
    // refusal has to come from the declared size.
    const struct {
        const char* what;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"a 9-byte JPEG", std::string("\xFF\xD8\xFF\xE0\x00\x10JFI", 9),
         "Picture \"Thumbnail/X\" is not a PNG picture"},
        {"nothing", "", "Picture \"Thumbnail/X\" is not a PNG picture"},
        {"an empty IDAT", kSignature + Header(2, 1) + Chunk("IDAT", "") + Chunk("IEND", ""),
         "Picture \"Thumbnail/X\" could not be decoded"},
        {"4096x18448 declared in a few bytes",
         kSignature + Header(4096, 18448) + Chunk("IDAT", Stored("")) + Chunk("IEND", ""),
         "Picture \"Thumbnail/X\" declares 4096x18448 pixels, more than a picture may have"},
        {"more pixels than allowed in all", kSignature + Header(4096, 2049) + Chunk("IEND", ""),
         "Picture \"Thumbnail/X\" declares 4096x2049 pixels"},
        {"cut in the middle", good.substr(0, good.size() / 2), "Picture \"Thumbnail/X\""},
        {"a wrong checksum",
         kSignature +
             Chunk("IHDR", BigEndian(2) + BigEndian(1) + std::string("\x08\x00\x00\x00\x00", 5),
                   0) +
             Chunk("IEND", ""),
         "Picture \"Thumbnail/X\" could not be decoded"},
        {"a chunk claiming 2 GB", kSignature + Header(2, 1) + BigEndian(0x7FFFFFF0u) + "tEXt" + "x",
         "Picture \"Thumbnail/X\""},
        {"a zero width", kSignature + Header(0, 1) + Chunk("IEND", ""),
         "Picture \"Thumbnail/X\" has no readable header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = ErrorOf(c.bytes);
        // Searching backwards from position 0 can match only there, which makes this a starts-with
        // test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace wf
