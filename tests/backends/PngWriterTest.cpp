/*
 * Encodes small pictures with PngWriter and takes the result apart in two independent ways. Chunks
 * walks the file's chunks, checks their CRCs and joins the IDAT data, which the test inflates with
 * zlib to check its size; PictureDecoder then decodes the whole file and the pixels are compared
 * with the source. One table of cases drives this, varying format, size and content. A second test
 * feeds pictures that cannot be encoded and compares the exception's text.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backends/PictureDecoder.h"
#include "backends/PngWriter.h"
#include "platform/PlatformError.h"

namespace wf {
namespace {

// The cast to uint8_t comes first because char may be signed: a byte 0xFF would otherwise widen to
// 0xFFFFFFFF and swamp the other three. The bytes 00 00 01 02 give 258. The caller makes sure that
// four bytes are there.
uint32_t BigEndianAt(const std::string& bytes, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

// The chunks' types in order, each checked against its CRC, and the IDATs' data joined.
std::vector<std::string> Chunks(const std::string& png, std::string& idat) {
    std::vector<std::string> types;
    // A PNG begins with an eight-byte signature, which is stepped over here.
    size_t at = 8;
    // 12 is the size of a chunk without data: length, type and CRC, four bytes each. IEND is such
    // a chunk.
    while (at + 12 <= png.size()) {
        const uint32_t length = BigEndianAt(png, at);
        const std::string type = png.substr(at + 4, 4);
        EXPECT_LE(at + 12 + length, png.size()) << type;
        // The CRC covers the type and the data but not the length field, so it starts at the type
        // and spans length + 4 bytes.
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
        EXPECT_EQ(BigEndianAt(png, at + 8 + length), crc) << type;
        if (type == "IDAT") {
            // The IDATs carry one zlib stream cut at arbitrary places, so it can be inflated only
            // once joined.
            idat += png.substr(at + 8, length);
        }
        types.push_back(type);
        at += 12 + length;
    }
    // Bytes left over at the end, or a last chunk whose length overshoots, leave at different from
    // the size.
    EXPECT_EQ(at, png.size());
    return types;
}

struct Case {
    const char* name;
    PixelFormat format;
    int width, height;
    // The byte at an index of the picture's bytes.
    std::function<uint8_t(size_t)> byte;
};

// A hash of the index rather than a random generator, so a failing case fails the same way on the
// next run. The unsigned products wrap, and the top byte of the last one is taken.
uint8_t Noise(size_t i) {
    uint32_t v = static_cast<uint32_t>(i) * 2654435761u;
    v ^= v >> 13;
    return static_cast<uint8_t>(v * 1103515245u >> 24);
}

// Every picture comes back byte for byte through libspng (the app's decoder), and its
// stream through zlib's inflate (what Python's zlib is), which both check everything a
// deflate encoder may get wrong: the code tables, runs across blocks, the checksums.
TEST(PngWriterTest, PicturesComeBackByteForByteThroughLibspngAndZlib) {
    // The flat grey case changes value every 250000 bytes, so its 700000 bytes are 7, then 47,
    // then 87.
    const Case cases[] = {
        {"one black grey pixel", PixelFormat::Gray8, 1, 1, [](size_t) { return uint8_t{0}; }},
        {"grey ramp", PixelFormat::Gray8, 7, 5, [](size_t i) { return uint8_t(i * 9); }},
        {"RGB noise", PixelFormat::RGB24, 33, 17, Noise},
        {"RGBA with alpha", PixelFormat::RGBA32, 20, 9, Noise},
        {"opaque RGBA, written as RGB", PixelFormat::RGBA32, 20, 9,
         [](size_t i) { return i % 4 == 3 ? uint8_t{255} : Noise(i); }},
        // Several blocks, runs far longer than 258 that cross the blocks' boundaries.
        {"flat grey over blocks", PixelFormat::Gray8, 1000, 700,
         [](size_t i) { return uint8_t(i / 250000 * 40 + 7); }},
        // A camera-like frame: grain over bands, with flat interface panels over it.
        {"grain and panels", PixelFormat::RGBA32, 720, 400,
         [](size_t i) {
             const size_t pixel = i / 4;
             if (i % 4 == 3) {
                 return uint8_t{255};
             }
             // Panels fill columns 501 to 719 in the first 60 of every 100 rows; elsewhere the row
             // number, wrapped at 256, gets 0 to 15 of grain.
             if ((pixel % 720) > 500 && (pixel / 720) % 100 < 60) {
                 return uint8_t{30};
             }
             return static_cast<uint8_t>(uint8_t(pixel / 720) + (Noise(i) & 15));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        picture.width = c.width;
        picture.height = c.height;
        picture.format = c.format;
        picture.bytes.resize(picture.RowBytes() * static_cast<size_t>(c.height));
        for (size_t i = 0; i < picture.bytes.size(); ++i) {
            picture.bytes[i] = c.byte(i);
        }
        const std::string png = PngWriter::Encode(picture);

        std::string idat;
        const auto types = Chunks(png, idat);
        // IHDR, at least one IDAT and IEND. A failed ASSERT leaves the whole test, so the cases
        // after it do not run.
        ASSERT_GE(types.size(), 3u);
        EXPECT_EQ(types.front(), "IHDR");
        EXPECT_EQ(types.back(), "IEND");
        // RGBA whose alpha is 255 throughout is expected without its alpha channel; one other
        // alpha value ends the scan and keeps four channels.
        bool opaque = c.format == PixelFormat::RGBA32;
        for (size_t i = 3; opaque && i < picture.bytes.size(); i += 4) {
            opaque = picture.bytes[i] == 255;
        }
        const size_t channels = opaque ? 3 : static_cast<size_t>(BytesPerPixel(c.format));
        // A filter byte precedes each row. For 20 x 9 that is (20 * 3 + 1) * 9 = 549 bytes when
        // opaque and (20 * 4 + 1) * 9 = 729 with alpha.
        const size_t raw = (static_cast<size_t>(c.width) * channels + 1) *
                           static_cast<size_t>(c.height);
        // The spare byte lets a stream that is one byte too long inflate and show up in the size
        // check; a longer one fails with Z_BUF_ERROR.
        std::vector<uint8_t> inflated(raw + 1);
        uLongf inflatedSize = static_cast<uLongf>(inflated.size());
        ASSERT_EQ(uncompress(inflated.data(), &inflatedSize,
                             reinterpret_cast<const Bytef*>(idat.data()),
                             static_cast<uLong>(idat.size())),
                  Z_OK);
        EXPECT_EQ(inflatedSize, raw);

        const PicturePtr back = PictureDecoder::Decode(png, c.name, PictureDecoder::Layout::Rgba);
        ASSERT_EQ(back->width, c.width);
        ASSERT_EQ(back->height, c.height);
        // Counted, so a broken picture gives one failure and not up to 1152000 of them.
        size_t mismatches = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* want = picture.Pixel(x, y);
                const uint8_t* got = back->Pixel(x, y);
                const int n = BytesPerPixel(c.format);
                for (int k = 0; k < 4; ++k) {
                    // Grey 9 must come back as 9, 9, 9, 255, RGB gains an alpha of 255, and RGBA
                    // is compared as it is.
                    const uint8_t expected = n == 1 ? (k < 3 ? want[0] : 255)
                                             : k < n ? want[k]
                                                     : 255;
                    mismatches += got[k] != expected ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(mismatches, 0u);
    }
}

TEST(PngWriterTest, AnEmptyOrShortPictureIsRefusedWithItsReason) {
    Picture empty;
    try {
        PngWriter::Encode(empty);
        ADD_FAILURE() << "an empty picture was encoded";
    } catch (const PlatformError& e) {
        EXPECT_STREQ(e.what(), "The captured frame is empty");
    }
    Picture shortPicture;
    shortPicture.width = 4;
    shortPicture.height = 4;
    shortPicture.format = PixelFormat::RGB24;
    // 4 x 4 pixels of three bytes need 48, so this is one byte short.
    shortPicture.bytes.assign(47, 0);
    try {
        PngWriter::Encode(shortPicture);
        ADD_FAILURE() << "a short picture was encoded";
    } catch (const PlatformError& e) {
        EXPECT_STREQ(e.what(), "The captured frame holds fewer bytes than its size needs");
    }
}

}  // namespace
}  // namespace wf
