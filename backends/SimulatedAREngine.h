#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ar/XREngine.h"
#include "backends/ARFrame.h"
#include "backends/ARReplay.h"
#include "backends/BuiltInARRecording.h"
#include "backends/DrawnRoom.h"
#include "platform/CameraFeed.h"
#include "platform/FrameSystemId.h"
#include "platform/Json.h"
#include "platform/Log.h"

namespace wf {

class Engine;

// An AR engine that replays a recording: one frame per line of JSON Lines (format in
// the README's "AR recordings"; read by ARRecordingReader, written by ARRecordingWriter),
// or the built-in recording made in code (BuiltInARRecording). A bad line is refused with
// an error naming its line number, and replay (ARReplay) goes on from the last good
// frame. Poses, surfaces, points and targets are recorded in metres relative to the
// tracking origin and reported in scene units, placed by the camera set-up
// (XRScenePlacement: origin pose and scale).
//
// It is also the camera feed: a drawn view of a room (DrawnRoom) seen from the recorded
// camera pose, so that what the scene puts on the ground lines up with the floor in the
// picture.
class SimulatedAREngine : public XREngine, public CameraFeed {
  public:
    using SurfaceRecord = ARFrame::SurfaceRecord;
    using Frame = ARFrame;

    static constexpr float kMaxDistance = ARFrame::kMaxDistance;
    static constexpr float kMinExposure = ARFrame::kMinExposure;
    static constexpr float kMaxExposure = ARFrame::kMaxExposure;
    static constexpr float kMaxKelvin = ARFrame::kMaxKelvin;

    // The name of the picture target in the built-in recording.
    static constexpr std::string_view kBuiltInPictureName = BuiltInARRecording::kPictureName;

    SimulatedAREngine();
    ~SimulatedAREngine() override;
    SimulatedAREngine(const SimulatedAREngine&) = delete;
    SimulatedAREngine& operator=(const SimulatedAREngine&) = delete;

    // Replaces the recording by JSON Lines text; `source` names it in errors. Returns the
    // errors (also written to the log once attached); good lines are kept either way.
    std::vector<std::string> LoadRecording(std::string_view text, std::string source);
    // The same from a file; an unreadable file (a folder, one over kMaxRecordingBytes) is
    // one error.
    std::vector<std::string> LoadRecordingFile(const std::string& path);
    // Hours of frames with meshes; a bigger file is refused before it is read.
    static constexpr uint64_t kMaxRecordingBytes = 256u * 1024u * 1024u;
    // The built-in recording (BuiltInARRecording).
    void LoadBuiltIn();
    static std::vector<Frame> BuiltInRecording();

    // One frame as a line of JSON (no line break), and back. ParseFrame throws a
    // PlatformError saying what is wrong.
    static std::string ToJsonLine(const Frame& frame);
    static Frame ParseFrame(const Json& line);

    // Makes this the engine's XREngine and CameraFeed service, writes errors to its log and, from
    // the first camera set-up on (when a scene's AR camera starts), advances replay with the
    // engine's game time after every frame. The host keeps it alive while scenes use it;
    // once it is gone the frame system does nothing.
    void Attach(Engine& engine);
    // Attach without the services: the replay and the log alone, for a host whose app start
    // provides the services (this engine, or a held phone over it).
    void AttachReplay(Engine& engine);
    // Undoes Attach on a living engine: its frame system goes and the services stop being
    // this one. The host calls it before it replaces this engine by another; an engine
    // this one was never attached to (or a new one at the same place) is left as it is.
    void Detach(Engine& engine);
    void SetLog(Log* log) { log_ = log; }

    // Replays up to game time t (seconds since the recording's start); time only moves on.
    void AdvanceTo(double t) { replay_.AdvanceTo(t); }
    void Advance(double seconds) { AdvanceTo(Elapsed() + seconds); }
    double Elapsed() const { return replay_.Elapsed(); }
    size_t FrameCount() const { return replay_.FrameCount(); }
    // How many frames have been replayed so far.
    size_t FramesApplied() const { return replay_.FramesApplied(); }

    void SetDisabled(bool disabled) { disabled_ = disabled; }
    // The vertical field of view the camera set-up gives the scene camera.
    float deviceFieldOfView = 60.0f;

    // The size of the camera picture (portrait, like the phone).
    int cameraPictureWidth = 360;
    int cameraPictureHeight = 640;

    // The room as the camera picture shows it (DrawnRoom::Draw).
    static PicturePtr DrawRoom(const XRPose& pose, float fieldOfView, int width, int height,
                               float floorY, float wallDistance = 4.0f) {
        return DrawnRoom::Draw(pose, fieldOfView, width, height, floorY, wallDistance);
    }
    // The floor height of the room in the camera picture: the lowest horizontal surface
    // found so far, or 1.2 m below the tracking origin before any.
    float RoomFloorY() const;

    const std::map<std::string, XRDetectionImage>& DetectionImages() const { return images_; }
    int DetectionImageCalls() const { return imageCalls_; }
    bool CameraSetUp() const { return cameraSetUp_; }
    float Scale() const { return replay_.Placement().Scale(); }

    // --- XREngine --------------------------------------------------------------------
    bool IsDisabled() const override { return disabled_; }
    XRCapabilities GetCapabilities() const override { return replay_.Capabilities(); }
    int64_t GetActiveSurface() const override { return replay_.ActiveSurface(); }
    XRSurface GetSurface(int64_t id) const override { return replay_.Surface(id); }
    std::vector<XRWorldPoint> GetWorldPoints() const override { return replay_.WorldPoints(); }
    void SetupCamera(Camera* camera, const glm::vec3& position, const glm::quat& rotation,
                     float scale) override;
    XRPose GetCameraPose() const override { return replay_.CameraPose(); }
    XRLightEstimate GetLightEstimate() const override { return replay_.Light(); }
    void SetDetectionImages(std::map<std::string, XRDetectionImage> images) override;
    // Only pictures the app asked for can be recognised.
    std::vector<XRDetectedImageTarget> GetDetectedTargets() const override {
        return replay_.Targets(images_);
    }

    // --- CameraFeed ------------------------------------------------------------------
    // Null while disabled or before the camera set-up; otherwise the room from the
    // current pose, drawn again only when the pose, floor or size changed.
    PicturePtr CurrentPicture() const override;
    // The same from another camera pose in scene units (for a host that moves the
    // camera itself, on top of the recording).
    PicturePtr PictureFrom(const XRPose& scenePose) const;

  private:
    void Report(const std::string& error);

    ARReplay replay_;
    bool disabled_ = false;
    Log* log_ = nullptr;
    std::vector<std::string> pendingErrors_;
    std::shared_ptr<bool> alive_;
    FrameSystemId system_;
    double replayStart_ = 0.0;  // game time at which replay time was 0

    bool cameraSetUp_ = false;
    std::map<std::string, XRDetectionImage> images_;
    int imageCalls_ = 0;
    mutable DrawnRoom room_;  // the last camera picture, kept while nothing it shows moves
};

}  // namespace wf
