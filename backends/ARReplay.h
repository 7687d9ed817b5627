#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ar/XRDetectionImage.h"
#include "backends/ARFrame.h"
#include "backends/XRScenePlacement.h"
#include "platform/Mesh.h"

namespace wf {

// A recording replayed in time: the frames whose time has been reached are applied in
// order, and what they leave is reported in scene terms through the camera set-up's
// placement. Capabilities, the camera, the offered surface and the light hold until a
// later frame changes them; points and targets are the last applied frame's own. A
// surface stays known, with the shape of the last frame that carried it, until a frame
// lists it as lost; its mesh is one object for its whole life, rebuilt in place.
class ARReplay {
  public:
    // Replaces the recording and starts again at time 0.
    void Load(std::vector<ARFrame> frames);
    // Replays up to time t (seconds since the recording's start); time only moves on.
    void AdvanceTo(double t);
    double Elapsed() const { return elapsed_; }
    size_t FrameCount() const { return frames_.size(); }
    // How many frames have been applied so far.
    size_t FramesApplied() const { return next_; }
    // The recording time of the next frame to apply; none once every frame is applied.
    std::optional<double> NextFrameTime() const {
        return next_ < frames_.size() ? std::optional<double>(frames_[next_].time) : std::nullopt;
    }

    // Places what is reported from now on; the known surfaces' meshes move with it.
    void SetUp(const glm::vec3& position, const glm::quat& rotation, float scale);
    const XRScenePlacement& Placement() const { return placement_; }

    XRCapabilities Capabilities() const { return capabilities_; }
    int64_t ActiveSurface() const { return activeSurface_; }
    XRSurface Surface(int64_t id) const;
    std::vector<XRWorldPoint> WorldPoints() const;
    // The recorded camera placed, or the set-up pose before the first recorded one.
    XRPose CameraPose() const { return placement_.CameraPose(camera_); }
    XRLightEstimate Light() const { return light_; }
    // This frame's targets among the pictures named in `images`.
    std::vector<XRDetectedImageTarget> Targets(
        const std::map<std::string, XRDetectionImage>& images) const;
    // The lowest recorded point of a horizontal surface known now (metres), if any.
    std::optional<float> LowestFloorY() const;

  private:
    struct KnownSurface {
        ARFrame::SurfaceRecord record;
        MeshPtr mesh;  // scene coordinates; the same object for the surface's life
    };

    void Apply(const ARFrame& frame);
    void ApplySurface(const ARFrame& frame);
    void RebuildMesh(KnownSurface& surface) const;

    std::vector<ARFrame> frames_;
    size_t next_ = 0;
    double elapsed_ = 0.0;
    XRScenePlacement placement_;

    XRCapabilities capabilities_;
    std::optional<XRPose> camera_;  // tracked metres
    int64_t activeSurface_ = 0;
    std::map<int64_t, KnownSurface> surfaces_;
    std::vector<XRWorldPoint> points_;
    XRLightEstimate light_;
    std::vector<XRDetectedImageTarget> targets_;
};

}  // namespace wf
