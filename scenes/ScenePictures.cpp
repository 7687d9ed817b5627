#include "scenes/ScenePictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include <glm/glm.hpp>

namespace wf {

namespace {

using Shader = std::function<glm::vec4(glm::vec2 p)>;

// A picture of `width` × `height` whose pixel colours `shade` gives for points in
// 0..1 × 0..1 (origin bottom left, as the rows are stored). Samples four points a pixel,
// so that edges are smooth.
PicturePtr Make(const char* name, int width, int height, const Shader& shade) {
    auto picture = std::make_shared<Picture>();
    picture->name = name;
    picture->width = width;
    picture->height = height;
    picture->format = PixelFormat::RGBA32;
    picture->bytes.resize(picture->RowBytes() * static_cast<size_t>(height));
    const glm::vec2 size(static_cast<float>(width), static_cast<float>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            glm::vec4 sum(0.0f);
            for (const glm::vec2 offset : {glm::vec2(0.25f, 0.25f), glm::vec2(0.75f, 0.25f),
                                           glm::vec2(0.25f, 0.75f), glm::vec2(0.75f, 0.75f)}) {
                sum += shade((glm::vec2(static_cast<float>(x), static_cast<float>(y)) + offset) /
                             size);
            }
            // The four samples are averaged and clamped before the conversion, so that the cast to
            // a byte cannot wrap: 0.5 gives 127.5, which rounds to 128.
            const glm::vec4 c = glm::clamp(sum * 0.25f, 0.0f, 1.0f);
            uint8_t* p = picture->Pixel(x, y);
            for (int k = 0; k < 4; ++k) {
                p[k] = static_cast<uint8_t>(std::lround(c[k] * 255.0f));
            }
        }
    }
    return picture;
}

// 1 inside, 0 outside, with an edge `soft` wide.
float Inside(float distanceOutside, float soft) {
    // The edge is centred on distance 0, where the result is 0.5. With `soft` at 0.02, a distance
    // of -0.01 gives 1 and 0.01 gives 0. `soft` must be above zero, as it divides.
    return std::clamp(0.5f - distanceOutside / soft, 0.0f, 1.0f);
}

glm::vec4 White(float alpha) {
    return {1.0f, 1.0f, 1.0f, alpha};
}

// Distance from p to the rounded box of half size `half` centred at `c` (negative inside).
float RoundedBox(glm::vec2 p, glm::vec2 c, glm::vec2 half, float radius) {
    // The box is shrunk by the radius, measured to, then grown back. The length counts outside the
    // shrunk box and the min term inside it. At the centre of a box with half size 0.36 × 0.24 and
    // radius 0.07, q is (-0.29, -0.17), giving -0.17 - 0.07 = -0.24, the distance to the nearest
    // side.
    const glm::vec2 q = glm::abs(p - c) - half + radius;
    return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

}  // namespace

PicturePtr ScenePictures::Spinner() {
    static const PicturePtr picture = Make("Spinner", 96, 96, [](glm::vec2 p) {
        const glm::vec2 d = p - 0.5f;
        const float r = glm::length(d);
        // A band 0.07 to each side of radius 0.38, so the ring runs from 0.31 to 0.45.
        const float ring = Inside(std::abs(r - 0.38f) - 0.07f, 0.012f);
        // The angle from the top, clockwise, as a share of the turn: the ring fades from
        // its head at the top round to a gap before it.
        float turn = std::atan2(d.x, d.y) / (2.0f * std::numbers::pi_v<float>);
        // atan2 is negative on the left half; a quarter turn back, -0.25, becomes 0.75.
        turn = turn < 0.0f ? turn + 1.0f : turn;
        // Full strength for the first fifth of the turn, then a straight fade: 0.6 of a turn gives
        // 0.5, and a whole turn gives 0.
        const float tail = std::clamp((1.0f - turn) / 0.8f, 0.0f, 1.0f);
        return White(ring * tail);
    });
    return picture;
}

PicturePtr ScenePictures::Vignette() {
    static const PicturePtr picture = Make("Vignette", 64, 112, [](glm::vec2 p) {
        const glm::vec2 d = (p - 0.5f) * 2.0f;
        const float r = glm::length(d * glm::vec2(0.9f, 1.0f));
        // Clear up to r = 0.35 and full from 1.3. The middle of a side has r = 0.9 and gets about
        // 0.58, while a corner has r of about 1.35 and is clamped to 1.
        return White(std::clamp((r - 0.35f) / 0.95f, 0.0f, 1.0f));
    });
    return picture;
}

PicturePtr ScenePictures::Backdrop(int index) {
    struct Palette {
        glm::vec3 top, horizon, sun, far, near;
        glm::vec2 sunAt;
    };
    static const Palette kPalettes[3] = {
        {{0.20f, 0.22f, 0.42f},
         {0.96f, 0.66f, 0.52f},
         {1.0f, 0.86f, 0.62f},
         {0.36f, 0.30f, 0.42f},
         {0.18f, 0.16f, 0.26f},
         {0.64f, 0.31f}},
        {{0.22f, 0.48f, 0.78f},
         {0.70f, 0.86f, 0.94f},
         {1.0f, 0.98f, 0.86f},
         {0.32f, 0.52f, 0.50f},
         {0.16f, 0.34f, 0.30f},
         {0.82f, 0.84f}},
        {{0.14f, 0.10f, 0.30f},
         {0.86f, 0.42f, 0.36f},
         {1.0f, 0.72f, 0.42f},
         {0.30f, 0.18f, 0.32f},
         {0.12f, 0.08f, 0.18f},
         {0.24f, 0.30f}},
    };
    // Each made when first asked, and one sample a pixel with the hills' heights worked
    // out once a column: the sky and the hills change slowly across a pixel, so its
    // centre is as good as four samples, and making all three at four samples a pixel
    // held the page's start for over 100 ms.
    static PicturePtr pictures[3];
    const int which = ((index % 3) + 3) % 3;
    if (!pictures[which]) {
        const Palette& pal = kPalettes[which];
        constexpr int kWidth = 144, kHeight = 256;
        auto picture = std::make_shared<Picture>();
        picture->name = "Backdrop";
        picture->width = kWidth;
        picture->height = kHeight;
        picture->format = PixelFormat::RGBA32;
        picture->bytes.resize(picture->RowBytes() * static_cast<size_t>(kHeight));
        for (int x = 0; x < kWidth; ++x) {
            const float px = (static_cast<float>(x) + 0.5f) / static_cast<float>(kWidth);
            const float farHill =
                0.34f + 0.05f * std::sin(px * 7.0f + 1.3f) + 0.03f * std::sin(px * 17.0f + 0.4f);
            const float nearHill =
                0.22f + 0.06f * std::sin(px * 4.0f + 2.1f) + 0.02f * std::sin(px * 13.0f);
            for (int y = 0; y < kHeight; ++y) {
                const glm::vec2 p(px, (static_cast<float>(y) + 0.5f) / static_cast<float>(kHeight));
                glm::vec3 c = pal.near;
                const float nearCover = Inside(p.y - nearHill, 0.006f);
                if (nearCover < 1.0f) {
                    const float sky = std::clamp((p.y - 0.3f) / 0.7f, 0.0f, 1.0f);
                    c = glm::mix(pal.horizon, pal.top, std::sqrt(sky));
                    const glm::vec2 toSun = (p - pal.sunAt) * glm::vec2(1.0f, 1.78f);
                    const float sunDistance = glm::length(toSun);
                    c = glm::mix(c, pal.sun, 0.55f * std::exp(-sunDistance * 9.0f));
                    c = glm::mix(c, pal.sun, Inside(sunDistance - 0.07f, 0.01f));
                    c = glm::mix(c, pal.far, Inside(p.y - farHill, 0.006f));
                    c = glm::mix(c, pal.near, nearCover);
                }
                // Kept dim: white text lies over it.
                const glm::vec3 dim = glm::clamp(c * 0.72f, 0.0f, 1.0f);
                uint8_t* out = picture->Pixel(x, y);
                for (int k = 0; k < 3; ++k) {
                    out[k] = static_cast<uint8_t>(std::lround(dim[k] * 255.0f));
                }
                out[3] = 255;
            }
        }
        pictures[which] = std::move(picture);
    }
    return pictures[which];
}

PicturePtr ScenePictures::Placeholder() {
    static const PicturePtr picture = Make("Placeholder", 128, 128, [](glm::vec2 p) {
        glm::vec3 c = glm::mix(glm::vec3(0.22f, 0.25f, 0.32f), glm::vec3(0.30f, 0.34f, 0.42f), p.y);
        const glm::vec3 line(0.62f, 0.66f, 0.74f);
        c = glm::mix(c, line, Inside(glm::length(p - glm::vec2(0.68f, 0.68f)) - 0.09f, 0.02f));
        const float hill = 0.30f + 0.10f * std::sin(p.x * 6.0f + 0.6f);
        c = glm::mix(c, line * 0.8f, Inside(p.y - hill, 0.02f));
        return glm::vec4(c, 1.0f);
    });
    return picture;
}

PicturePtr ScenePictures::CameraIcon() {
    static const PicturePtr picture = Make("Camera", 96, 96, [](glm::vec2 p) {
        const float body = RoundedBox(p, {0.5f, 0.44f}, {0.36f, 0.24f}, 0.07f);
        const float hump = RoundedBox(p, {0.5f, 0.70f}, {0.13f, 0.06f}, 0.03f);
        // The smaller of two distances is the distance to the joined shape, so body and hump merge
        // without a seam where they overlap.
        const float alpha = Inside(std::min(body, hump), 0.015f);
        // The lens is a ring cut out of the body, so the button's colour shows through.
        const float fromLens = glm::length(p - glm::vec2(0.5f, 0.44f));
        // Inside radius 0.17 but not inside 0.10; the middle of the lens therefore stays solid.
        const float cut =
            Inside(fromLens - 0.17f, 0.015f) * (1.0f - Inside(fromLens - 0.10f, 0.015f));
        return White(std::clamp(alpha - cut, 0.0f, 1.0f));
    });
    return picture;
}

}  // namespace wf
