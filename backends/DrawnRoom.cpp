/*
 * Casts one ray through the centre of each pixel and stores the colour of the surface it meets
 * first, as RGB bytes with the bottom row first. Draw turns pixel positions into world directions
 * using the field of view and the pose's rotation, RayColour decides between floor or ceiling and
 * the wall, and FloorColour makes the tile pattern. View puts a cache of one picture in front of
 * Draw, so repeated calls with equal inputs return the same shared picture.
 */
#include "backends/DrawnRoom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace wf {

namespace {

constexpr float kCeilingHeight = 2.8f;  // above the floor
constexpr float kTile = 0.5f;           // floor tiles, metres
constexpr float kGrout = 0.02f;
constexpr float kFogDistance = 12.0f;  // the far floor fades toward the wall colour
constexpr float kSkirtingHeight = 0.12f;

struct Colours {
    glm::vec3 tileLight{0.72f, 0.66f, 0.58f};
    glm::vec3 tileDark{0.60f, 0.54f, 0.47f};
    glm::vec3 grout{0.40f, 0.37f, 0.34f};
    glm::vec3 wallTop{0.88f, 0.86f, 0.80f};
    glm::vec3 wallBottom{0.78f, 0.75f, 0.68f};
    glm::vec3 skirting{0.35f, 0.28f, 0.22f};
    glm::vec3 ceiling{0.93f, 0.93f, 0.91f};
};
const Colours kColours;

// The floor's colour at `hit`, `distance` along the ray: tiles and grout, fading into
// the wall's colour far away.
glm::vec3 FloorColour(const glm::vec3& hit, float distance) {
    // Position counted in tiles: x = 1.26 gives u = 2.52, which is 0.52 of the way across tile 2.
    // Taking the floor rather than truncating keeps the pattern regular below zero: x = -0.1 gives
    // u = -0.2, tile -1, fraction 0.8.
    const float u = hit.x / kTile;
    const float v = hit.z / kTile;
    const float fu = u - std::floor(u);
    const float fv = v - std::floor(v);
    const float g = kGrout / kTile;
    glm::vec3 color;
    if (fu < g || fv < g) {
        color = kColours.grout;
    } else {
        // Neighbouring tiles differ by one in this sum, so its lowest bit makes a checkerboard;
        // tile (2, -1) sums to 1 and is dark. The bit test also holds for negative sums.
        const auto parity =
            static_cast<int64_t>(std::floor(u)) + static_cast<int64_t>(std::floor(v));
        color = (parity & 1) != 0 ? kColours.tileDark : kColours.tileLight;
    }
    return glm::mix(color, kColours.wallBottom, std::min(distance / kFogDistance, 1.0f));
}

// What a ray from `eye` along `dir` meets first: the floor, the ceiling or the wall.
glm::vec3 RayColour(const glm::vec3& eye, const glm::vec3& dir, float floorY, float wallDistance) {
    const float ceilingY = floorY + kCeilingHeight;
    // Infinity lets the wall win for a level ray, which meets neither floor nor ceiling.
    float best = std::numeric_limits<float>::infinity();
    glm::vec3 color = kColours.ceiling;
    if (dir.y < -1e-6f && eye.y > floorY) {
        const float t = (floorY - eye.y) / dir.y;
        best = t;
        color = FloorColour(eye + dir * t, t);
    } else if (dir.y > 1e-6f && eye.y < ceilingY) {
        best = (ceilingY - eye.y) / dir.y;
        color = kColours.ceiling;
    }
    // The direction has unit length, so t is a distance in metres and can be compared with the
    // floor's or ceiling's. The small threshold avoids dividing by almost zero for rays parallel
    // to the wall.
    if (dir.z > 1e-6f && eye.z < wallDistance) {
        const float t = (wallDistance - eye.z) / dir.z;
        if (t < best) {
            const float h = eye.y + dir.y * t - floorY;
            if (h < kSkirtingHeight) {
                color = kColours.skirting;
            } else {
                color = glm::mix(kColours.wallBottom, kColours.wallTop,
                                 std::clamp(h / kCeilingHeight, 0.0f, 1.0f));
            }
        }
    }
    return color;
}

}  // namespace

PicturePtr DrawnRoom::Draw(const XRPose& pose, float fieldOfView, int width, int height,
                           float floorY, float wallDistance) {
    auto picture = std::make_shared<Picture>();
    picture->name = "CameraPicture";
    picture->format = PixelFormat::RGB24;
    if (width <= 0 || height <= 0) {
        return picture;
    }
    picture->width = width;
    picture->height = height;
    picture->bytes.resize(picture->RowBytes() * static_cast<size_t>(height));

    // A field of view that is not finite becomes 60 degrees, and the limits keep the tangent below
    // finite and positive.
    const float fov = std::clamp(std::isfinite(fieldOfView) ? fieldOfView : 60.0f, 1.0f, 179.0f);
    const float tanHalf = std::tan(glm::radians(fov) * 0.5f);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const glm::quat rotation = glm::normalize(pose.rotation);
    for (int y = 0; y < height; ++y) {
        // Row 0 is the bottom of the view: with 4 rows its centre lies at 2 * 0.5 / 4 - 1 = -0.75
        // of the half height.
        const float ny =
            (2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(height) - 1.0f) * tanHalf;
        for (int x = 0; x < width; ++x) {
            const float nx =
                (2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 1.0f) *
                tanHalf * aspect;
            const glm::vec3 dir = rotation * glm::normalize(glm::vec3(nx, ny, 1.0f));
            const glm::vec3 color = RayColour(pose.position, dir, floorY, wallDistance);
            uint8_t* p = picture->Pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<uint8_t>(std::clamp(color[c], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        }
    }
    return picture;
}

PicturePtr DrawnRoom::View(const XRPose& pose, float fieldOfView, int width, int height,
                           float floorY) {
    // The wall distance is not part of the key because View leaves it at Draw's default; passing
    // another one here would need it added.
    const Key key{pose.position, pose.rotation, fieldOfView, floorY, width, height};
    if (!picture_ || !(key == key_)) {
        picture_ = Draw(pose, fieldOfView, width, height, floorY);
        key_ = key;
    }
    return picture_;
}

}  // namespace wf
