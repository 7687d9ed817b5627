// PNG encoding of a 720 x 1280 screenshot: the gallery's encoder (PngWriter) against
// libspng at zlib's fastest level with every row filtered "up" (the gallery's encoder
// before) and stb at its level 8 (the one before that), on the story scene's golden frame
// and on the same frame with camera-like grain (every pixel a little off, as a photo of
// the real world is).
#include <benchmark/benchmark.h>

#include <spng.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "backends/ContentResources.h"
#include "backends/DesktopGallery.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

using namespace wf;

// The story scene's golden frame as RGBA rows bottom first; with `grain`, every colour
// byte moved by up to 8 either way.
PicturePtr Frame(bool grain) {
    std::ifstream in(WF_SOURCE_DIR "/tests/golden/story-scene.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto picture = std::make_shared<Picture>(*ContentResources::DecodePicture(bytes, "golden"));
    if (grain) {
        uint32_t seed = 1;
        for (size_t i = 0; i < picture->bytes.size(); ++i) {
            if (i % 4 == 3) {
                continue;
            }
            seed = seed * 1103515245u + 12345u;
            const int v = picture->bytes[i] + static_cast<int>((seed >> 16) % 17) - 8;
            picture->bytes[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
    return picture;
}

void BM_EncodeScreenshot(benchmark::State& state) {
    const PicturePtr frame = Frame(state.range(0) != 0);
    size_t size = 0;
    for (auto _ : state) {
        const std::string png = DesktopGallery::EncodePng(*frame);
        size = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["KB"] = static_cast<double>(size) / 1024.0;
}
BENCHMARK(BM_EncodeScreenshot)->ArgName("grain")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Baseline: libspng at zlib's level 1, every row filtered against the one above, RGB.
std::string EncodeWithSpng(const Picture& picture) {
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(picture.width);
    ihdr.height = static_cast<uint32_t>(picture.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_ihdr(ctx, &ihdr);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
    spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
    spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    std::vector<uint8_t> rgb(static_cast<size_t>(picture.width) * 3);
    for (int row = picture.height - 1; row >= 0; --row) {
        const uint8_t* bytes = picture.bytes.data() + picture.RowBytes() * static_cast<size_t>(row);
        for (size_t x = 0; x < static_cast<size_t>(picture.width); ++x) {
            rgb[3 * x] = bytes[4 * x];
            rgb[3 * x + 1] = bytes[4 * x + 1];
            rgb[3 * x + 2] = bytes[4 * x + 2];
        }
        spng_encode_row(ctx, rgb.data(), rgb.size());
    }
    size_t size = 0;
    int error = 0;
    void* png = spng_get_png_buffer(ctx, &size, &error);
    std::string out(static_cast<const char*>(png), png != nullptr ? size : 0);
    std::free(png);
    spng_ctx_free(ctx);
    return out;
}

void BM_EncodeScreenshotSpngLevel1(benchmark::State& state) {
    const PicturePtr frame = Frame(state.range(0) != 0);
    size_t size = 0;
    for (auto _ : state) {
        const std::string png = EncodeWithSpng(*frame);
        size = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["KB"] = static_cast<double>(size) / 1024.0;
}
BENCHMARK(BM_EncodeScreenshotSpngLevel1)
    ->ArgName("grain")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

// Baseline: stb_image_write at level 8, rows from the top, as the gallery encoded before.
void BM_EncodeScreenshotStbLevel8(benchmark::State& state) {
    const PicturePtr frame = Frame(state.range(0) != 0);
    stbi_write_png_compression_level = 8;
    const auto stride = static_cast<int>(frame->RowBytes());
    const uint8_t* top = frame->bytes.data() + static_cast<size_t>(frame->height - 1) * stride;
    size_t size = 0;
    for (auto _ : state) {
        std::string png;
        stbi_write_png_to_func(AppendBytes, &png, frame->width, frame->height, 4, top, -stride);
        size = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["KB"] = static_cast<double>(size) / 1024.0;
}
BENCHMARK(BM_EncodeScreenshotStbLevel8)
    ->ArgName("grain")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
