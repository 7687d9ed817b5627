#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "ar/XREngine.h"
#include "backends/XRFrameMapping.h"
#include "backends/XRScenePlacement.h"
#include "platform/Camera.h"
#include "platform/Mesh.h"
#include "platform/Ref.h"
#include "web/devices/AttachedFrameSystem.h"

namespace wf {

class Engine;
class Log;

// The AR engine of a browser with an immersive-ar WebXR session (web/js/xr.js).
//
// Threading and order: everything runs on the page's main thread. While a session runs,
// the browser's XR animation frame drives the app: for each XR frame the page pushes what
// the session reports (BeginFrame; SetView, SetPlane, SetHitTestResult, SetLight,
// SetImageResult as far as the session has them; EndFrame) through the wf_web_xr_*
// functions, and EndFrame hands the frame to the host's frame handler, which steps the
// engine once and draws into the session's framebuffer. The app's components then read
// this frame's state through the XREngine calls.
//
// The session is asked for after the first camera set-up (when the story scene's AR
// camera starts), at the end of that engine frame so that the pictures the scene searches
// for in the same frame go with it: browsers take tracked pictures only when a session
// starts. Browsers start AR only from a touch; a request outside one waits for the next
// touch on the page.
//
// Poses, planes, hit tests and pictures come in WebXR's frame and metres and are reported
// in scene units: mirrored into our frame, made relative to the tracking origin and
// placed at the camera set-up pose times its scale (XRFrameMapping into our frame, then
// XRScenePlacement, as the simulated engine places its recordings). The tracking origin
// is the session's reference space ("local": where the phone was when AR started); a
// camera set-up while a session runs moves it to the phone's place and heading of that
// moment, as a new session would.
//
// Surfaces: the browser's detected planes where it offers plane detection, else
// rectangles grown from hit tests along the view's centre (floors and tables only). The
// active surface is the one at the centre of the view, else the one offered last while
// it lasts, else the largest. The camera picture is the browser's own, composited behind
// the session's framebuffer: this engine is no CameraFeed. WebXR has no feature points.
class WebXREngine : public XREngine {
  public:
    // What the host needs to draw one XR frame.
    struct Frame {
        double time = 0.0;           // the XR frame's time, milliseconds (page clock)
        unsigned framebuffer = 0;    // GL name of the session layer's framebuffer; 0: default
        glm::ivec4 viewport{0};      // x, y, width, height in that framebuffer's pixels
        glm::mat4 projection{1.0f};  // the view's projection for our camera space (+z ahead)
        bool tracking = false;       // the browser knew the phone's pose this frame
    };
    using FrameHandler = std::function<void(const Frame&)>;
    using SessionHandler = std::function<void(bool running)>;

    enum class State {
        Idle,             // no session asked for yet
        Requesting,       // asked, the browser has not answered
        WaitingForTouch,  // the browser wants a touch first; the next touch asks again
        Running,
        Ended,   // the user (or the page) left AR
        Failed,  // the browser refused AR; a later camera set-up asks again
    };

    // Features the session enabled, as the page reports them.
    static constexpr int kHitTest = 1;
    static constexpr int kPlaneDetection = 2;
    static constexpr int kLightEstimation = 4;
    static constexpr int kImageTracking = 8;
    static constexpr int kDomOverlay = 16;

    // The page's wf_web_xr_* calls go to the engine made last (one per page).
    WebXREngine();
    ~WebXREngine() override;
    WebXREngine(const WebXREngine&) = delete;
    WebXREngine& operator=(const WebXREngine&) = delete;

    // Whether the browser offers immersive-ar sessions: the page asks before main runs.
    static bool BrowserSupportsAR();

    // Writes to the engine's log, and asks for the session at the end of a frame in which
    // the camera was set up while this is the engine's XREngine service (the app's start
    // or the host's choice of engine makes it one). The host keeps it alive while the
    // engine uses it.
    void Attach(Engine& engine);
    // Called for every XR frame after its data is in (the host steps and draws there).
    void SetFrameHandler(FrameHandler handler) { frameHandler_ = std::move(handler); }
    // Called when a session starts (true) and ends (false): while it runs the host's own
    // animation frames must not step the engine, and the page's camera stream is not
    // needed (the session owns the camera).
    void SetSessionHandler(SessionHandler handler) { sessionHandler_ = std::move(handler); }
    // Ends a running session (the user left the story, the page hides).
    void EndSession();

    State GetState() const { return state_; }
    bool SessionRunning() const { return state_ == State::Running; }
    int Features() const { return features_; }
    // The last XR frame handed to the host.
    const Frame& LastFrame() const { return lastFrame_; }
    // The engine's state as JSON: session, capabilities, camera, surfaces, light and
    // pictures in scene terms (tests and the console read it through wf_web_xr_state).
    std::string Describe() const;

    // --- What the page pushes (through the wf_web_xr_* functions) ------------------
    void OnSessionStarted(int features);
    void OnSessionFailed(const std::string& reason, bool waitingForTouch);
    void OnSessionEnded();
    void BeginFrame(double time);
    // The view's pose and projection as WebXR gives them (position, orientation x y z w,
    // column-major matrix).
    void SetView(const glm::vec3& position, const glm::quat& orientation,
                 const glm::mat4& projection);
    // The session reports planes this frame (so a plane it no longer lists is lost).
    void SetPlanesReported() { planesReported_ = true; }
    // One detected plane: its space's pose and its outline, (x, z) in that space.
    void SetPlane(int64_t id, XRSurface::Type type, const glm::vec3& position,
                  const glm::quat& orientation, const std::vector<glm::vec2>& polygon);
    // The first hit of the view's centre ray: its pose (y along the surface's normal).
    void SetHitTestResult(const glm::vec3& position, const glm::quat& orientation);
    // The light estimate: the primary light's intensity (linear r, g, b) and the 27
    // spherical harmonics coefficients, or null without them.
    void SetLight(const glm::vec3& primaryIntensity, const float* sphericalHarmonics);
    // A tracked picture, by its index among the pictures the session was given.
    void SetImageResult(int index, const glm::vec3& position, const glm::quat& orientation,
                        float measuredWidthInMeters, bool tracked);
    void SetImageUntrackable(int index);
    // The frame's data is in: drops lost planes, picks the active surface and calls the
    // frame handler.
    void EndFrame(unsigned framebuffer, const glm::ivec4& viewport);

    // --- XREngine --------------------------------------------------------------------
    bool IsDisabled() const override { return false; }
    XRCapabilities GetCapabilities() const override { return capabilities_; }
    int64_t GetActiveSurface() const override { return activeSurface_; }
    XRSurface GetSurface(int64_t id) const override;
    std::vector<XRWorldPoint> GetWorldPoints() const override { return {}; }
    void SetupCamera(Camera* camera, const glm::vec3& position, const glm::quat& rotation,
                     float scale) override;
    XRPose GetCameraPose() const override;
    XRLightEstimate GetLightEstimate() const override { return light_; }
    void SetDetectionImages(std::map<std::string, XRDetectionImage> images) override;
    std::vector<XRDetectedImageTarget> GetDetectedTargets() const override;

  private:
    struct KnownSurface {
        XRFrameMapping::SurfaceGeometry geometry;  // device space
        MeshPtr mesh;                              // scene space; one object for its life
        bool fromHits = false;
        bool seen = false;  // reported in this frame
    };
    // A surface grown from hit tests: the hits' bounds at their mean height.
    struct HitPlane {
        int64_t id = 0;
        float y = 0.0f;
        int hits = 0;
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
    };
    struct Target {
        int index = 0;
        XRPose devicePose;
        float width = 0.0f;
        bool tracked = false;
    };

    void RequestSession();
    void SendImages();
    void RebuildMesh(KnownSurface& surface) const;
    void RebuildMeshes();
    void ChooseActiveSurface();
    void ApplyFieldOfView();
    void ClearTracking();
    void Info(const std::string& text);
    void Warning(const std::string& text);
    void Error(const std::string& text);
    // Writes a message once per key for data that would repeat every frame.
    void ErrorOnce(const std::string& key, const std::string& text);

    Log* log_ = nullptr;
    AttachedFrameSystem frameSystem_;
    FrameHandler frameHandler_;
    SessionHandler sessionHandler_;
    State state_ = State::Idle;
    bool wanted_ = false;  // a camera set-up asks for a session
    int features_ = 0;
    XRCapabilities capabilities_;

    XRScenePlacement placement_;
    Ref<Camera> camera_;
    float nearClip_ = 0.1f;
    float farClip_ = 1000.0f;
    std::optional<XRPose> viewer_;  // device space
    glm::mat4 projection_{1.0f};    // ours
    float fieldOfView_ = 0.0f;
    Frame lastFrame_;

    std::map<int64_t, KnownSurface> surfaces_;
    std::vector<HitPlane> hitPlanes_;
    int64_t nextHitPlaneId_ = int64_t{1} << 32;  // apart from the browser's plane ids
    int64_t activeSurface_ = 0;
    bool planesReported_ = false;

    XRLightEstimate light_;

    std::map<std::string, XRDetectionImage> images_;
    std::vector<std::string> sentImages_;     // the page's list, in order
    std::vector<std::string> sessionImages_;  // the running session's, by index
    std::vector<Target> targets_;             // this frame's
    std::set<std::string> announced_;
};

}  // namespace wf
