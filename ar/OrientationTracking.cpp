#include "ar/OrientationTracking.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace wf {

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// Rotations about the axes of a right-handed frame, column by column.
glm::dmat3 AboutX(double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    return {1, 0, 0, 0, c, s, 0, -s, c};
}

glm::dmat3 AboutY(double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    return {c, 0, -s, 0, 1, 0, s, 0, c};
}

glm::dmat3 AboutZ(double a) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    return {c, s, 0, -s, c, 0, 0, 0, 1};
}

// Earth (east, north, up) into ours (x east, y up, z north): a mirror, as our frame is
// left-handed.
const glm::dmat3 kEarthToOurs{1, 0, 0, 0, 0, 1, 0, 1, 0};
// Our camera (z ahead, out of the back of the phone) into the device's (z out of the
// screen): the other mirror, so that the two together make a rotation.
const glm::dmat3 kCameraToDevice{1, 0, 0, 0, 1, 0, 0, 0, -1};

bool Usable(double angle) {
    return std::isfinite(angle) && std::abs(angle) <= OrientationTracking::kMaxAngle;
}

float SrgbToLinear(float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

OrientationTracking::OrientationTracking() : ground_(std::make_shared<Mesh>()) {}

glm::quat OrientationTracking::DeviceRotation(const Sample& s) {
    // The browser's device-to-earth rotation, Z-X'-Y'' by alpha, beta and gamma; the
    // screen's content is turned by its angle about the device's z, so its axes are the
    // device's turned back by that angle.
    const glm::dmat3 deviceToEarth =
        AboutZ(s.alpha * kDegrees) * AboutX(s.beta * kDegrees) * AboutY(s.gamma * kDegrees);
    const glm::dmat3 screenToDevice = AboutZ(-s.screenAngle * kDegrees);
    const glm::dmat3 ours = kEarthToOurs * deviceToEarth * screenToDevice * kCameraToDevice;
    return glm::normalize(glm::quat_cast(glm::mat3(ours)));
}

float OrientationTracking::Heading(const glm::quat& rotation) {
    glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    // Looking straight down (or up), the top of the phone points the way its user faces.
    if (glm::length(glm::vec2(forward.x, forward.z)) < 1e-3f) {
        forward = rotation * glm::vec3(0, 1, 0);
    }
    if (glm::length(glm::vec2(forward.x, forward.z)) < 1e-3f) {
        return 0.0f;
    }
    return std::atan2(forward.x, forward.z);
}

bool OrientationTracking::Feed(const Sample& sample) {
    if (!Usable(sample.alpha) || !Usable(sample.beta) || !Usable(sample.gamma) ||
        !Usable(sample.screenAngle) || (absoluteSeen_ && !sample.absolute)) {
        ++refused_;
        return false;
    }
    const glm::quat device = DeviceRotation(sample);
    if (!IsUsableRotation(device)) {
        ++refused_;
        return false;
    }
    if (device_ && anchor_ && sample.absolute != lastAbsolute_) {
        // Another source measures alpha from elsewhere: turn the anchor by the jump in
        // heading, so the view stays put while the phone does.
        const float jump = Heading(device) - Heading(*device_);
        anchor_ = glm::normalize(*anchor_ * glm::angleAxis(-jump, glm::vec3(0, 1, 0)));
    }
    absoluteSeen_ = absoluteSeen_ || sample.absolute;
    lastAbsolute_ = sample.absolute;
    device_ = device;
    ++readings_;
    if (setUp_ && !anchor_) {
        anchor_ = glm::angleAxis(-Heading(device), glm::vec3(0, 1, 0));
    }
    return true;
}

XRCapabilities OrientationTracking::GetCapabilities() const {
    // Rotation only: neither position kind applies.
    return {XRCapabilities::PositionTracking::UNSPECIFIED,
            XRCapabilities::SurfaceEstimation::HORIZONTAL_ONLY,
            XRCapabilities::TargetImageDetection::UNSUPPORTED};
}

XRSurface OrientationTracking::GetSurface(int64_t id) const {
    if (id != kGroundId || !setUp_) {
        return XRSurface::NO_SURFACE;
    }
    XRSurface surface;
    surface.id = kGroundId;
    surface.type = XRSurface::Type::HORIZONTAL_PLANE;
    surface.rotation = placementRot_;
    surface.mesh = ground_;
    return surface;
}

void OrientationTracking::SetupCamera(Camera* camera, const glm::vec3& position,
                                      const glm::quat& rotation, float scale) {
    camera_ = camera;
    const bool finite =
        std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
    placementPos_ = finite ? position : glm::vec3(0.0f);
    placementRot_ = IsUsableRotation(rotation) ? glm::normalize(rotation) : glm::quat(1, 0, 0, 0);
    scale_ = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
    setUp_ = true;
    // A set-up anchors afresh: the scene's ahead is where the phone looks now.
    anchor_.reset();
    if (device_) {
        anchor_ = glm::angleAxis(-Heading(*device_), glm::vec3(0, 1, 0));
    }
    BuildGround();
    fieldOfView_ = 0.0f;  // fitted again at the next update
}

void OrientationTracking::BuildGround() {
    constexpr float h = kGroundHalfSize;
    const float y = -kEyeHeight;
    std::vector<glm::vec3> vertices;
    for (const glm::vec3& v :
         {glm::vec3(-h, y, -h), glm::vec3(h, y, -h), glm::vec3(h, y, h), glm::vec3(-h, y, h)}) {
        vertices.push_back(placementPos_ + placementRot_ * (v * scale_));
    }
    ground_->Clear();
    ground_->SetVertices(std::move(vertices));
    ground_->SetTriangles({0, 2, 1, 0, 3, 2});
    ground_->SetNormals(std::vector<glm::vec3>(4, placementRot_ * glm::vec3(0, 1, 0)));
    ground_->SetUVsFromXZ();
}

XRPose OrientationTracking::GetCameraPose() const {
    if (!Tracking()) {
        return {placementPos_, placementRot_};
    }
    return {placementPos_, glm::normalize(placementRot_ * *anchor_ * *device_)};
}

void OrientationTracking::Update(double realTime, const glm::vec2& screenSize,
                                 const CameraFeed* feed) {
    if (feed != nullptr &&
        (!lightMeasured_ || realTime - lastLight_ >= kLightInterval || realTime < lastLight_)) {
        if (const PicturePtr picture = feed->CurrentPicture()) {
            if (const auto measured = MeasureLight(*picture)) {
                // Halfway toward each new measure: a hand passing the lens does not flash.
                if (lightMeasured_) {
                    light_.exposure += (measured->exposure - light_.exposure) * 0.5f;
                    light_.colorTemperature +=
                        (measured->colorTemperature - light_.colorTemperature) * 0.5f;
                } else {
                    light_ = *measured;
                }
                lightMeasured_ = true;
                lastLight_ = realTime;
                pictureSize_ = {static_cast<float>(picture->width),
                                static_cast<float>(picture->height)};
            }
        }
    }
    if (Camera* camera = camera_.Get();
        camera != nullptr && screenSize.x > 0.0f && screenSize.y > 0.0f) {
        // Before the first picture, a phone camera's 16:9 held as the screen is.
        glm::vec2 picture = pictureSize_;
        if (picture.x <= 0.0f || picture.y <= 0.0f) {
            picture = screenSize.x < screenSize.y ? glm::vec2(720, 1280) : glm::vec2(1280, 720);
        }
        fieldOfView_ = ScreenFieldOfView(picture, screenSize);
        camera->fieldOfView = fieldOfView_;
    }
}

std::optional<XRLightEstimate> OrientationTracking::MeasureLight(const Picture& picture) {
    if (picture.Empty() || picture.format == PixelFormat::Gray8 ||
        picture.bytes.size() < picture.RowBytes() * static_cast<size_t>(picture.height)) {
        return std::nullopt;
    }
    double luma = 0.0;
    glm::dvec3 linear(0.0);
    for (int j = 0; j < kLightGrid; ++j) {
        const int y = std::min(picture.height - 1, (2 * j + 1) * picture.height / (2 * kLightGrid));
        for (int i = 0; i < kLightGrid; ++i) {
            const int x =
                std::min(picture.width - 1, (2 * i + 1) * picture.width / (2 * kLightGrid));
            const uint8_t* p = picture.Pixel(x, y);
            const glm::vec3 c(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
            luma += 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
            linear += glm::dvec3(SrgbToLinear(c.r), SrgbToLinear(c.g), SrgbToLinear(c.b));
        }
    }
    constexpr double n = kLightGrid * kLightGrid;
    luma /= n;
    linear /= n;
    XRLightEstimate estimate;
    estimate.exposure = std::clamp(static_cast<float>(2.0 * luma - 1.0), -0.75f, 0.75f);
    estimate.colorTemperature = 6500.0f;
    if (luma >= kMinLumaForColour) {
        // Linear sRGB to CIE XYZ, then McCamy's approximation from the chromaticity.
        const double X = 0.4124 * linear.r + 0.3576 * linear.g + 0.1805 * linear.b;
        const double Y = 0.2126 * linear.r + 0.7152 * linear.g + 0.0722 * linear.b;
        const double Z = 0.0193 * linear.r + 0.1192 * linear.g + 0.9505 * linear.b;
        const double sum = X + Y + Z;
        const double cy = sum > 1e-6 ? Y / sum : 0.0;
        if (sum > 1e-6 && std::abs(0.1858 - cy) > 1e-6) {
            const double m = (X / sum - 0.3320) / (0.1858 - cy);
            const double kelvin = ((449.0 * m + 3525.0) * m + 6823.3) * m + 5520.33;
            if (std::isfinite(kelvin)) {
                estimate.colorTemperature = static_cast<float>(std::clamp(kelvin, 2000.0, 10000.0));
            }
        }
    }
    return estimate;
}

float OrientationTracking::ScreenFieldOfView(const glm::vec2& pictureSize,
                                             const glm::vec2& screenSize,
                                             float longSideFieldOfView) {
    if (!(pictureSize.x > 0.0f && pictureSize.y > 0.0f && screenSize.x > 0.0f &&
          screenSize.y > 0.0f && longSideFieldOfView > 0.0f && longSideFieldOfView < 180.0f)) {
        return longSideFieldOfView;
    }
    const double longSide = std::max(pictureSize.x, pictureSize.y);
    const double t = std::tan(longSideFieldOfView * 0.5 * kDegrees);
    const double tx = t * pictureSize.x / longSide;
    const double ty = t * pictureSize.y / longSide;
    const double pictureAspect = static_cast<double>(pictureSize.x) / pictureSize.y;
    const double screenAspect = static_cast<double>(screenSize.x) / screenSize.y;
    // A wider picture fills the screen's height and loses its sides; a narrower one
    // fills the width and loses its top and bottom.
    const double shown = pictureAspect > screenAspect ? ty : tx / screenAspect;
    return static_cast<float>(2.0 * std::atan(shown) / kDegrees);
}

}  // namespace wf
