#include "backends/BuiltInARRecording.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Rotation.h"

namespace wf {

namespace {

constexpr double kFps = 30.0;
constexpr int kFrames = 300;  // ten seconds
constexpr float kFloorY = -1.2f;

// A hand-held phone: a slow sway, looking ahead and a little down.
XRPose Camera(float t) {
    XRPose pose;
    pose.position = {0.05f * std::sin(0.5f * t), 0.02f * std::sin(1.3f * t),
                     0.05f * std::sin(0.3f * t)};
    pose.rotation =
        EulerToQuat({20.0f + 3.0f * std::sin(0.7f * t), 10.0f * std::sin(0.2f * t), 0.0f});
    return pose;
}

// The floor, found after one second, grows, more toward the far side.
ARFrame::SurfaceRecord Floor(float t) {
    const float h = std::min(0.3f + 0.3f * (t - 1.0f), 1.5f);
    const float z0 = 1.0f - h;
    const float z1 = 1.0f + 1.5f * h;
    ARFrame::SurfaceRecord floor;
    floor.id = 1;
    floor.type = XRSurface::Type::HORIZONTAL_PLANE;
    floor.vertices = {{-h, kFloorY, z0}, {h, kFloorY, z0}, {h, kFloorY, z1}, {-h, kFloorY, z1}};
    floor.triangles = {0, 2, 1, 0, 3, 2};
    floor.normals.assign(4, glm::vec3(0, 1, 0));
    for (const auto& v : floor.vertices) {
        floor.uvs.emplace_back(v.x, v.z);
    }
    return floor;
}

// A wall three metres ahead, facing the camera.
ARFrame::SurfaceRecord Wall() {
    ARFrame::SurfaceRecord wall;
    wall.id = 2;
    wall.type = XRSurface::Type::VERTICAL_PLANE;
    wall.rotation = EulerToQuat({-90.0f, 0.0f, 0.0f});
    wall.vertices = {{-1, kFloorY, 3}, {1, kFloorY, 3}, {1, 0.8f, 3}, {-1, 0.8f, 3}};
    wall.triangles = {0, 2, 1, 0, 3, 2};
    wall.normals.assign(4, glm::vec3(0, 0, -1));
    for (const auto& v : wall.vertices) {
        wall.uvs.emplace_back(v.x, v.y);
    }
    return wall;
}

// Feature points on the floor (and every fifth on the wall once it is seen), more as
// tracking settles, each trembling a little.
std::vector<XRWorldPoint> Points(float t) {
    std::vector<XRWorldPoint> points;
    const int count = std::min(60, static_cast<int>(20.0f * t));
    for (int k = 0; k < count; ++k) {
        const float a = static_cast<float>(k);
        XRWorldPoint p;
        p.id = k + 1;
        const float jitter = 0.005f * std::sin(3.0f * t + a);
        if (k % 5 == 4 && t >= 4.0f) {
            p.position = {std::fmod(a * 0.37f, 2.0f) - 1.0f, kFloorY + std::fmod(a * 0.23f, 2.0f),
                          3.0f + jitter};
        } else {
            p.position = {std::fmod(a * 0.61f, 2.4f) - 1.2f, kFloorY + jitter,
                          0.2f + std::fmod(a * 0.43f, 2.6f)};
        }
        p.confidence = 0.5f + 0.5f * std::fmod(a * 0.17f, 1.0f);
        points.push_back(p);
    }
    return points;
}

// Late afternoon light: warmer and dimmer over the ten seconds.
XRLightEstimate Light(float t) {
    return XRLightEstimate{0.4f - 0.06f * t, 6500.0f - 300.0f * t};
}

// The picture lies on the floor; tracked fully for two seconds, then at its last pose.
XRDetectedImageTarget Picture(float t) {
    XRDetectedImageTarget target;
    target.id = 1;
    target.name = std::string(BuiltInARRecording::kPictureName);
    target.position = {0.3f, kFloorY + 0.001f, 1.2f};
    target.rotation = EulerToQuat({90.0f, 0.0f, 0.0f});
    target.width = 0.2f;
    target.height = 0.15f;
    target.trackingState = t < 8.0f ? XRDetectedImageTarget::TrackingState::FULL_TRACKING
                                    : XRDetectedImageTarget::TrackingState::LAST_KNOWN_POSE;
    return target;
}

ARFrame FrameAt(int i) {
    const double time = i / kFps;
    const auto t = static_cast<float>(time);
    ARFrame f;
    f.time = time;
    if (i == 0) {
        f.capabilities =
            XRCapabilities(XRCapabilities::PositionTracking::ROTATION_AND_POSITION,
                           XRCapabilities::SurfaceEstimation::HORIZONTAL_AND_VERTICAL,
                           XRCapabilities::TargetImageDetection::FIXED_SIZE_IMAGE_TARGET);
    }
    f.camera = Camera(t);
    // The wall, offered from t = 4 for a second, is the active surface then.
    if (t >= 4.0f && t < 5.0f) {
        f.hasSurface = true;
        f.surface = Wall();
    } else if (t >= 1.0f) {
        f.hasSurface = true;
        f.surface = Floor(t);
    }
    if (t >= 0.5f) {
        f.points = Points(t);
        f.light = Light(t);
    }
    if (t >= 6.0f) {
        f.targets.push_back(Picture(t));
    }
    return f;
}

}  // namespace

std::vector<ARFrame> BuiltInARRecording::Frames() {
    std::vector<ARFrame> frames;
    frames.reserve(kFrames + 1);
    for (int i = 0; i <= kFrames; ++i) {
        frames.push_back(FrameAt(i));
    }
    return frames;
}

}  // namespace wf
