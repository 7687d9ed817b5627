#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ar/XREngine.h"
#include "platform/FrameSystemId.h"
#include "platform/CameraFeed.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Mesh.h"

namespace wf {

class Engine;

// An AR engine that replays a recording: one frame per line of JSON Lines (format in
// the README's "AR recordings"), or the built-in recording made in code. Every line is checked
// before it is kept; a bad line is refused with an error naming its line number, and
// replay goes on from the last good frame. Poses, surfaces, points and targets are
// recorded in metres relative to the tracking origin and reported in scene units, placed
// by the camera set-up (origin pose and scale).
//
// It is also the camera feed: a drawn view of a room (a tiled floor, a wall ahead and a
// ceiling) seen from the recorded camera pose, so that what the scene puts on the
// ground lines up with the floor in the picture.
class SimulatedAREngine : public XREngine, public CameraFeed {
  public:
    // One surface as recorded, in metres relative to the tracking origin.
    struct SurfaceRecord {
        int64_t id = 0;
        XRSurface::Type type = XRSurface::Type::UNSPECIFIED;
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        std::vector<glm::vec3> vertices;
        std::vector<int> triangles;
        std::vector<glm::vec3> normals;
        std::vector<glm::vec2> uvs;
    };

    // One line of a recording. Absent parts keep their value from earlier frames,
    // except points and targets, which are this frame's only.
    struct Frame {
        double time = 0.0;
        std::optional<XRCapabilities> capabilities;
        std::optional<XRPose> camera;
        bool hasSurface = false;               // the line names the active surface
        std::optional<SurfaceRecord> surface;  // with hasSurface: the surface, or none
        std::vector<int64_t> lostSurfaces;
        std::vector<XRWorldPoint> points;
        std::optional<XRLightEstimate> light;
        std::vector<XRDetectedImageTarget> targets;
    };

    // The ranges a recording's values keep, beyond which a line is refused: places within
    // kMaxDistance metres of the tracking origin (as sizes are), an exposure from
    // kMinExposure to kMaxExposure, a colour temperature from 0 to kMaxKelvin.
    static constexpr float kMaxDistance = 100000.0f;
    static constexpr float kMinExposure = -1.0f;
    static constexpr float kMaxExposure = 1.0f;
    static constexpr float kMaxKelvin = 100000.0f;

    // The name of the picture target in the built-in recording.
    static constexpr std::string_view kBuiltInPictureName = "StoryPicture";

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
    // The built-in recording: a floor 1.2 m below the camera found after a second that
    // grows, a wall, a field of feature points, a light that warms and dims, and a
    // picture that comes into view.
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
    void AdvanceTo(double t);
    void Advance(double seconds) { AdvanceTo(elapsed_ + seconds); }
    double Elapsed() const { return elapsed_; }
    size_t FrameCount() const { return frames_.size(); }
    // How many frames have been replayed so far.
    size_t FramesApplied() const { return next_; }

    void SetDisabled(bool disabled) { disabled_ = disabled; }
    // The vertical field of view the camera set-up gives the scene camera.
    float deviceFieldOfView = 60.0f;

    // The size of the camera picture (portrait, like the phone).
    int cameraPictureWidth = 360;
    int cameraPictureHeight = 640;

    // The room seen by a camera at `pose` (metres, y up; the camera looks along its +z)
    // with a vertical field of view of `fieldOfView` degrees: a floor at height `floorY`,
    // a wall `wallDistance` ahead along +z and a ceiling above. RGB, rows bottom up.
    static PicturePtr DrawRoom(const XRPose& pose, float fieldOfView, int width, int height,
                               float floorY, float wallDistance = 4.0f);
    // The floor height of the room in the camera picture: the lowest horizontal surface
    // found so far, or 1.2 m below the tracking origin before any.
    float RoomFloorY() const;

    const std::map<std::string, XRDetectionImage>& DetectionImages() const { return images_; }
    int DetectionImageCalls() const { return imageCalls_; }
    bool CameraSetUp() const { return cameraSetUp_; }
    float Scale() const { return scale_; }

    // --- XREngine --------------------------------------------------------------------
    bool IsDisabled() const override { return disabled_; }
    XRCapabilities GetCapabilities() const override { return capabilities_; }
    int64_t GetActiveSurface() const override { return activeSurface_; }
    XRSurface GetSurface(int64_t id) const override;
    std::vector<XRWorldPoint> GetWorldPoints() const override;
    void SetupCamera(Camera* camera, const glm::vec3& position, const glm::quat& rotation,
                     float scale) override;
    XRPose GetCameraPose() const override;
    XRLightEstimate GetLightEstimate() const override { return light_; }
    void SetDetectionImages(std::map<std::string, XRDetectionImage> images) override;
    std::vector<XRDetectedImageTarget> GetDetectedTargets() const override;

    // --- CameraFeed ------------------------------------------------------------------
    // Null while disabled or before the camera set-up; otherwise the room from the
    // current pose, drawn again only when the pose, floor or size changed.
    PicturePtr CurrentPicture() const override;
    // The same from another camera pose in scene units (for a host that moves the
    // camera itself, on top of the recording).
    PicturePtr PictureFrom(const XRPose& scenePose) const;

  private:
    struct KnownSurface {
        SurfaceRecord record;
        MeshPtr mesh;  // scene coordinates; the same object for the surface's life
    };

    void ResetState();
    void Apply(const Frame& frame);
    void RebuildMesh(KnownSurface& surface) const;
    glm::vec3 ToScene(const glm::vec3& p) const { return originPos_ + originRot_ * (p * scale_); }
    void Report(const std::string& error);

    std::vector<Frame> frames_;
    size_t next_ = 0;
    double elapsed_ = 0.0;
    bool disabled_ = false;
    Log* log_ = nullptr;
    std::vector<std::string> pendingErrors_;
    std::shared_ptr<bool> alive_;
    FrameSystemId system_;
    double replayStart_ = 0.0;  // game time at which replay time was 0

    XRCapabilities capabilities_;
    std::optional<XRPose> cameraRaw_;
    int64_t activeSurface_ = 0;
    std::map<int64_t, KnownSurface> surfaces_;
    std::vector<XRWorldPoint> points_;
    XRLightEstimate light_;
    std::vector<XRDetectedImageTarget> targets_;

    bool cameraSetUp_ = false;
    glm::vec3 originPos_{0.0f};
    glm::quat originRot_{1.0f, 0.0f, 0.0f, 0.0f};
    float scale_ = 1.0f;
    std::map<std::string, XRDetectionImage> images_;
    int imageCalls_ = 0;

    // The last camera picture and what it was drawn from.
    struct PictureKey {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float fieldOfView = 0.0f;
        float floorY = 0.0f;
        int width = 0;
        int height = 0;
        bool operator==(const PictureKey&) const = default;
    };
    mutable PicturePtr picture_;
    mutable PictureKey pictureKey_;
};

}  // namespace wf
