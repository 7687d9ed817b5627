#include "backends/SimulatedAREngine.h"

#include "backends/ARRecordingReader.h"
#include "backends/ARRecordingWriter.h"
#include "backends/AtomicFile.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/PlatformError.h"

namespace wf {

// The token's lifetime is this object's lifetime: when the object is destroyed, the weak copy held
// by the frame system expires.
SimulatedAREngine::SimulatedAREngine() : alive_(std::make_shared<bool>(true)) {}

SimulatedAREngine::~SimulatedAREngine() = default;

SimulatedAREngine::Frame SimulatedAREngine::ParseFrame(const Json& line) {
    return ARRecordingReader::ParseFrame(line);
}

std::string SimulatedAREngine::ToJsonLine(const Frame& frame) {
    return ARRecordingWriter::ToJsonLine(frame);
}

std::vector<SimulatedAREngine::Frame> SimulatedAREngine::BuiltInRecording() {
    return BuiltInARRecording::Frames();
}

std::vector<std::string> SimulatedAREngine::LoadRecording(std::string_view text,
                                                          std::string source) {
    ARRecordingReader::Result read = ARRecordingReader::Read(text, source);
    for (const auto& e : read.errors) {
        Report(e);
    }
    replay_.Load(std::move(read.frames));
    return std::move(read.errors);
}

// If the file cannot be read, the present recording and its progress are left untouched and the
// one error is returned. Reading is limited to kMaxRecordingBytes.
std::vector<std::string> SimulatedAREngine::LoadRecordingFile(const std::string& path) {
    std::string text;
    try {
        text = ReadWholeFile(path, kMaxRecordingBytes);
    } catch (const PlatformError& e) {
        const std::string error = "Cannot read the AR recording " + path + ": " + e.what();
        Report(error);
        return {error};
    }
    return LoadRecording(text, path);
}

void SimulatedAREngine::LoadBuiltIn() {
    replay_.Load(BuiltInARRecording::Frames());
}

// A recording may be loaded before there is an engine to supply a log. Errors wait in
// pendingErrors_ until Attach writes them out.
void SimulatedAREngine::Report(const std::string& error) {
    if (log_ != nullptr) {
        log_->Error(error);
    } else {
        pendingErrors_.push_back(error);
    }
}

void SimulatedAREngine::Attach(Engine& engine) {
    // Attached again, it keeps its slots; another engine's are not taken from it.
    if (engine.FindService<XREngine>() != this) {
        engine.ProvideService<XREngine>(this);
    }
    if (engine.FindService<CameraFeed>() != this) {
        engine.ProvideService<CameraFeed>(this);
    }
    AttachReplay(engine);
}

void SimulatedAREngine::AttachReplay(Engine& engine) {
    log_ = &engine.GetLog();
    for (const auto& e : pendingErrors_) {
        log_->Error(e);
    }
    pendingErrors_.clear();
    // The engine keeps its frame systems for its whole life; the token lets this engine
    // go first without leaving the system pointing at it.
    // Replay starts when the scene's camera is set up (the AR session starts with the
    // story scene, not with the app), then follows game time.
    std::weak_ptr<bool> alive = alive_;
    engine.RemoveFrameSystem(system_);  // attached again: one system, not two
    system_ = engine.AddFrameSystem([this, alive](Engine& e) {
        if (alive.expired()) {
            return;
        }
        if (!cameraSetUp_) {
            replayStart_ = e.GetTime().time - Elapsed();
            return;
        }
        const size_t applied = FramesApplied();
        AdvanceTo(e.GetTime().time - replayStart_);
        // A recorded frame moves the camera, the ground and the points: the picture changes.
        if (FramesApplied() != applied) {
            e.MarkPictureChanged();
        }
        if (const std::optional<double> next = replay_.NextFrameTime()) {
            e.RequestFrameAt(replayStart_ + *next);
        }
    });
}

void SimulatedAREngine::Detach(Engine& engine) {
    // Frame system ids are never reused, so a stale one removes nothing.
    engine.RemoveFrameSystem(system_);
    system_ = {};
    engine.WithdrawService<XREngine>(this);
    engine.WithdrawService<CameraFeed>(this);
}

void SimulatedAREngine::SetupCamera(Camera* camera, const glm::vec3& position,
                                    const glm::quat& rotation, float scale) {
    if (camera != nullptr) {
        camera->fieldOfView = deviceFieldOfView;
    }
    replay_.SetUp(position, rotation, scale);
    cameraSetUp_ = true;
}

// Replaces the whole set of names. targets_ is kept unfiltered, so a picture already in view is
// reported by the next GetDetectedTargets after its name is added here.
void SimulatedAREngine::SetDetectionImages(std::map<std::string, XRDetectionImage> images) {
    images_ = std::move(images);
    ++imageCalls_;
}

float SimulatedAREngine::RoomFloorY() const {
    constexpr float kDefaultFloorY = -1.2f;
    return replay_.LowestFloorY().value_or(kDefaultFloorY);
}

PicturePtr SimulatedAREngine::CurrentPicture() const {
    return PictureFrom(GetCameraPose());
}

PicturePtr SimulatedAREngine::PictureFrom(const XRPose& scenePose) const {
    if (disabled_ || !cameraSetUp_ || cameraPictureWidth <= 0 || cameraPictureHeight <= 0) {
        return nullptr;
    }
    // Back from scene units to the recording's metres, where the room is.
    return room_.View(replay_.Placement().PoseFromScene(scenePose), deviceFieldOfView,
                      cameraPictureWidth, cameraPictureHeight, RoomFloorY());
}

}  // namespace wf
