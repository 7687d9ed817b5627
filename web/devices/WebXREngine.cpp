/*
 * Runs augmented reality in the browser: it asks the page's script for a WebXR session and turns
 * the numbers the page sends back into surfaces, picture targets, light and a camera pose.
 * SetupCamera marks a session as wanted, and the frame system's callback requests it. The exported
 * functions at the end then feed one engine through the shared pointer current: a frame begins,
 * its data comes in, and the closing call picks the active surface and runs the frame handler.
 * Tracked data is kept in device space; placement_ maps it to the scene when meshes are built or
 * poses are read.
 */
#include "web/devices/WebXREngine.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "backends/ARRecordingWriter.h"
#include "backends/XRLightFromWebXR.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"

extern "C" {
// web/js/xr.js
int wf_js_xr_supported();
void wf_js_xr_images_clear();
// The engine takes a picture's index to be its place in the order of these calls since the last
// clear, and reads the indices in the page's tracking results that way. The encoding is the
// XRDetectionImage::Encoding value as an int.
void wf_js_xr_image_add(const char* name, int width, int height, const uint8_t* data, int encoding,
                        float widthInMeters);
void wf_js_xr_request_session(float depthNear, float depthFar);
void wf_js_xr_end_session();
}

namespace wf {

namespace {

// The engine the page's calls go to.
WebXREngine* current = nullptr;

// Hits of the view's centre within this height of a hit-test surface grow that surface.
constexpr float kSameHeight = 0.08f;
// Each hit adds this much floor around itself (metres): a hit is a point, a surface needs
// room for the story's objects.
constexpr float kHitPadding = 0.5f;
// Bounds the separate heights kept in one session. Once 16 exist, a hit at a new height is
// ignored, while hits near a known height still grow that surface.
constexpr size_t kMaxHitPlanes = 16;
// How far along the view's centre the active surface is looked for (metres).
constexpr float kGazeReach = 20.0f;

// False for NaN as well as for both infinities, so a single bad component rejects the whole vector
// before it can spread into poses and meshes.
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// One buffer shared by all the page's calls, made on first use. Resizing it may move its storage,
// so a pointer into it must not be kept across wf_web_xr_scratch.
std::vector<float>& Scratch() {
    static std::vector<float> scratch;
    return scratch;
}

// Floats the page wrote from `data`, checked against the scratch buffer it came from.
bool InScratch(const float* data, size_t count) {
    const std::vector<float>& s = Scratch();
    // The test of count against the size comes before the sum, so a huge count cannot wrap around
    // and pass. With 23 floats in the buffer, 23 from its start pass, and 23 from its second float
    // fail because 1 + 23 is 24.
    return data != nullptr && data >= s.data() && count <= s.size() &&
           static_cast<size_t>(data - s.data()) + count <= s.size();
}

glm::vec3 Vec3At(const float* p) {
    return {p[0], p[1], p[2]};
}
// x, y, z, w as WebXR orders a quaternion.
glm::quat QuatAt(const float* p) {
    // The glm constructor takes w first, so the fourth float moves to the front.
    return {p[3], p[0], p[1], p[2]};
}

const char* StateName(WebXREngine::State state) {
    switch (state) {
        case WebXREngine::State::Idle:
            return "idle";
        case WebXREngine::State::Requesting:
            return "requesting";
        case WebXREngine::State::WaitingForTouch:
            return "waiting for a touch";
        case WebXREngine::State::Running:
            return "running";
        case WebXREngine::State::Ended:
            return "ended";
        case WebXREngine::State::Failed:
            return "failed";
    }
    // Reached only by a value outside the enum. With no default case above, compilers can warn
    // when a new State has no name here.
    return "?";
}

}  // namespace

WebXREngine::WebXREngine() {
    // The engine made last receives the page's calls.
    current = this;
}

WebXREngine::~WebXREngine() {
    if (state_ == State::Running || state_ == State::Requesting) {
        wf_js_xr_end_session();
    }
    // A newer engine may have taken over the page's calls by now, and it must keep them.
    if (current == this) {
        current = nullptr;
    }
}

bool WebXREngine::BrowserSupportsAR() {
    return wf_js_xr_supported() != 0;
}

void WebXREngine::Attach(Engine& engine) {
    log_ = &engine.GetLog();
    // The request waits for the end of the frame of the camera set-up: the scene's other
    // AR components start in that frame and may name the pictures to track, which the
    // browser takes only with the request.
    frameSystem_.Attach(engine, [this](Engine&) {
        // The flag is cleared before the request, so one camera set-up leads to one request
        // however many frames follow.
        if (wanted_) {
            wanted_ = false;
            RequestSession();
        }
    });
}

// Until Attach has supplied a log, messages go to standard output instead of being lost; Warning
// and Error do the same.
void WebXREngine::Info(const std::string& text) {
    if (log_ != nullptr) {
        log_->Info(text);
    } else {
        std::printf("[info] %s\n", text.c_str());
    }
}

void WebXREngine::Warning(const std::string& text) {
    if (log_ != nullptr) {
        log_->Warning(text);
    } else {
        std::printf("[warning] %s\n", text.c_str());
    }
}

void WebXREngine::Error(const std::string& text) {
    if (log_ != nullptr) {
        log_->Error(text);
    } else {
        std::printf("[error] %s\n", text.c_str());
    }
}

// Logs a text the first time its key is seen. The page may repeat the same bad value in each
// frame, which would flood the log. The key sets how fine this is: "view" is reported once in all,
// "plane 7" once for that plane. SetImageUntrackable puts its own keys in the same set.
void WebXREngine::ErrorOnce(const std::string& key, const std::string& text) {
    if (announced_.insert(key).second) {
        Error(text);
    }
}

void WebXREngine::RequestSession() {
    // The indices in tracking results belong to the list sent for this session. SetDetectionImages
    // may replace sentImages_ while the session runs, so the names are fixed here.
    sessionImages_ = sentImages_;
    // Set before the call, so that an answer given from inside it would not be overwritten
    // afterwards.
    state_ = State::Requesting;
    wf_js_xr_request_session(nearClip_, farClip_);
}

// Asks the page to end the session but leaves state_ alone; it becomes Ended when the page reports
// back through OnSessionEnded.
void WebXREngine::EndSession() {
    if (state_ == State::Running || state_ == State::Requesting ||
        state_ == State::WaitingForTouch) {
        wf_js_xr_end_session();
    }
}

// Places the AR camera in the scene and makes sure a session is on its way. It can be called again
// during a session: the placement changes at once and the session goes on. New clip distances
// reach the browser only with the next request.
void WebXREngine::SetupCamera(Camera* camera, const glm::vec3& position, const glm::quat& rotation,
                              float scale) {
    camera_ = Ref<Camera>(camera);
    // Without a camera the earlier clip distances stay, so a later request still has a pair to
    // send.
    if (camera != nullptr) {
        nearClip_ = camera->nearClip;
        farClip_ = camera->farClip;
    }
    placement_.SetUp(position, rotation, scale);
    if (state_ == State::Running && viewer_) {
        // In a running session the phone has already moved away from the session's origin, so its
        // present pose is handed over as the new tracking origin.
        placement_.SetTrackingOrigin(*viewer_);
    }
    // Meshes hold scene coordinates, so those built under the old placement no longer fit.
    RebuildMeshes();
    ApplyFieldOfView();
    // While a session is requested, running or waiting for a touch, no second one is asked for.
    // After an end or a failure, setting up the camera again is what starts a new attempt.
    if (state_ == State::Idle || state_ == State::Ended || state_ == State::Failed) {
        wanted_ = true;
    }
}

XRPose WebXREngine::GetCameraPose() const {
    return placement_.CameraPose(viewer_);
}

void WebXREngine::ApplyFieldOfView() {
    // The field of view is set from the first usable projection on; until then the camera keeps
    // its own. The same value is applied again when SetupCamera brings another camera.
    if (Camera* camera = camera_.Get(); camera != nullptr && fieldOfView_ > 0.0f) {
        camera->fieldOfView = fieldOfView_;
    }
}

// --- The session ----------------------------------------------------------------------

void WebXREngine::ClearTracking() {
    // Surfaces and hit planes go together, because each hit plane names its surface by id.
    // nextHitPlaneId_ is not reset, so surfaces grown from hits in a later session get new ids.
    surfaces_.clear();
    hitPlanes_.clear();
    activeSurface_ = 0;
    targets_.clear();
    viewer_.reset();
    planesReported_ = false;
}

void WebXREngine::OnSessionStarted(int features) {
    features_ = features;
    state_ = State::Running;
    using C = XRCapabilities;
    // Plane detection wins when both bits are set, just as SetHitTestResult ignores hits in that
    // case. Hits alone yield level ground, hence horizontal only.
    const C::SurfaceEstimation surfaces =
        (features & kPlaneDetection) != 0 ? C::SurfaceEstimation::HORIZONTAL_AND_VERTICAL
        : (features & kHitTest) != 0      ? C::SurfaceEstimation::HORIZONTAL_ONLY
                                          : C::SurfaceEstimation::FIXED_SURFACES;
    capabilities_ =
        C(C::PositionTracking::ROTATION_AND_POSITION, surfaces,
          (features & kImageTracking) != 0 ? C::TargetImageDetection::FIXED_SIZE_IMAGE_TARGET
                                           : C::TargetImageDetection::UNSUPPORTED);
    // A new session has a new reference space: its origin is where the phone is now.
    ClearTracking();
    placement_.ResetTrackingOrigin();
    RebuildMeshes();
    // Builds the tail of the log line: with plane detection and light estimation it reads "AR
    // started with plane detection, light estimation", and with none of these features just "AR
    // started".
    std::string with;
    for (const auto& [bit, name] : {std::pair{kPlaneDetection, "plane detection"},
                                    {kHitTest, "hit tests"},
                                    {kLightEstimation, "light estimation"},
                                    {kImageTracking, "picture tracking"}}) {
        if ((features & bit) != 0) {
            with += (with.empty() ? " with " : ", ") + std::string(name);
        }
    }
    Info("AR started" + with);
    if (sessionHandler_) {
        // Called last, so a handler that queries the engine finds the new capabilities and no
        // surfaces or targets of the previous session.
        sessionHandler_(true);
    }
}

void WebXREngine::OnSessionFailed(const std::string& reason, bool waitingForTouch) {
    if (waitingForTouch) {
        // This counts as a request still open: SetupCamera does not ask again from here, while it
        // does after Failed.
        state_ = State::WaitingForTouch;
        Warning("AR starts at the next touch: the browser starts it only from a touch (" + reason +
                ")");
    } else {
        state_ = State::Failed;
        Error("AR could not start: " + reason);
    }
}

void WebXREngine::OnSessionEnded() {
    // Read before state_ changes, since the handler is told of an end only when it was told of a
    // start. A request that ends without ever running is just logged.
    const bool wasRunning = state_ == State::Running;
    state_ = State::Ended;
    // The camera stays where it was; what the session tracked is gone with it.
    const std::optional<XRPose> viewer = viewer_;
    ClearTracking();
    viewer_ = viewer;
    Info("AR ended");
    if (wasRunning && sessionHandler_) {
        sessionHandler_(false);
    }
}

// --- One XR frame ----------------------------------------------------------------------

void WebXREngine::BeginFrame(double time) {
    lastFrame_.time = time;
    lastFrame_.tracking = false;
    planesReported_ = false;
    for (auto& [id, s] : surfaces_) {
        s.seen = false;
    }
    targets_.clear();
}

// Takes the pose and the projection independently: a bad pose does not stop a good projection from
// being used, nor the other way round. With a bad pose the old viewer_ stays, but the frame is
// left marked as not tracking.
void WebXREngine::SetView(const glm::vec3& position, const glm::quat& orientation,
                          const glm::mat4& projection) {
    if (Finite(position) && IsUsableRotation(orientation)) {
        viewer_ = XRFrameMapping::PoseFromWebXR(position, orientation);
        lastFrame_.tracking = true;
    } else {
        ErrorOnce("view",
                  "The AR session gave a camera pose that is not a number; the last one is kept");
    }
    const glm::mat4 ours = XRFrameMapping::ProjectionFromWebXR(projection);
    const float fov = XRFrameMapping::VerticalFieldOfView(ours);
    // In degrees. A NaN fails both comparisons and so ends in the error branch too.
    if (fov > 1.0f && fov < 179.0f) {
        projection_ = ours;
        fieldOfView_ = fov;
        ApplyFieldOfView();
    } else {
        ErrorOnce("projection",
                  "The AR session gave a view projection that is no perspective; "
                  "the camera keeps its field of view");
    }
}

// Adds or updates a plane the browser tracks. Ids must be above 0, because 0 stands for no surface
// in activeSurface_ and GetSurface. An unusable outline creates nothing, but a plane already known
// survives with its last shape.
void WebXREngine::SetPlane(int64_t id, XRSurface::Type type, const glm::vec3& position,
                           const glm::quat& orientation, const std::vector<glm::vec2>& polygon) {
    const auto known = surfaces_.find(id);
    auto geometry = id > 0
                        ? XRFrameMapping::PlaneGeometry(
                              XRFrameMapping::PoseFromWebXR(position, orientation), polygon, type)
                        : std::nullopt;
    if (!geometry) {
        // The last good outline stays.
        if (known != surfaces_.end()) {
            // Without this mark EndFrame would remove the plane in a frame whose planes were
            // reported.
            known->second.seen = true;
        }
        ErrorOnce("plane " + std::to_string(id),
                  "The AR session's plane " + std::to_string(id) +
                      " is no surface (an outline of " + std::to_string(polygon.size()) +
                      " points without area, or numbers that are not finite); it is left out");
        return;
    }
    KnownSurface& s = surfaces_[id];
    s.seen = true;
    s.fromHits = false;
    if (!s.mesh) {
        // Made once for an id and refilled in place afterwards, so GetSurface passes on the same
        // Mesh for as long as the surface is kept. ChooseActiveSurface and Describe rely on a
        // surface having a mesh.
        s.mesh = std::make_shared<Mesh>();
    }
    // The browser may report the same outline frame after frame; the mesh is rebuilt only when the
    // shape changed or nothing has been built yet.
    if (!(s.geometry == *geometry) || s.mesh->VertexCount() == 0) {
        s.geometry = std::move(*geometry);
        RebuildMesh(s);
    }
}

// Grows level ground out of single hits when the browser has no plane detection. Each accepted hit
// joins the nearest known height or starts a new one, widens that rectangle and makes its surface
// the active one.
void WebXREngine::SetHitTestResult(const glm::vec3& position, const glm::quat& orientation) {
    if ((features_ & kPlaneDetection) != 0 || !Finite(position) || !IsUsableRotation(orientation)) {
        return;  // the browser's planes say more than its hits
    }
    const XRPose hit = XRFrameMapping::PoseFromWebXR(position, orientation);
    // The Y axis of a hit's pose is the normal of the surface it lies on.
    const glm::vec3 normal = hit.rotation * glm::vec3(0, 1, 0);
    if (normal.y <= 0.0f || !XRFrameMapping::IsHorizontalNormal(normal)) {
        return;  // walls and ceilings make no ground
    }
    HitPlane* plane = nullptr;
    // Picks the closest height within kSameHeight, not the first that fits. With planes at 0.00
    // and 0.10 and a hit at 0.06, both are near enough, and the one at 0.10 wins by 0.04 against
    // 0.06.
    for (auto& p : hitPlanes_) {
        if (std::abs(p.y - hit.position.y) < kSameHeight &&
            (plane == nullptr ||
             std::abs(p.y - hit.position.y) < std::abs(plane->y - hit.position.y))) {
            plane = &p;
        }
    }
    const glm::vec2 at(hit.position.x, hit.position.z);
    if (plane == nullptr) {
        if (hitPlanes_.size() >= kMaxHitPlanes) {
            return;
        }
        HitPlane fresh;
        fresh.id = nextHitPlaneId_++;
        fresh.y = hit.position.y;
        fresh.min = at - glm::vec2(kHitPadding);
        fresh.max = at + glm::vec2(kHitPadding);
        hitPlanes_.push_back(fresh);
        plane = &hitPlanes_.back();
    }
    ++plane->hits;
    // A running mean that needs no list of past hits, which is why hits is raised first. If this
    // is the second hit, a plane at 0.00 and a hit at 0.06 give 0.00 + 0.06 / 2 = 0.03.
    plane->y += (hit.position.y - plane->y) / static_cast<float>(plane->hits);
    // The rectangle only ever grows. A first hit at (1, 2) covers x 0.5 to 1.5 and z 1.5 to 2.5; a
    // second at (1.4, 2) stretches x to 1.9 and leaves z as it was.
    plane->min = glm::min(plane->min, at - glm::vec2(kHitPadding));
    plane->max = glm::max(plane->max, at + glm::vec2(kHitPadding));

    KnownSurface& s = surfaces_[plane->id];
    s.fromHits = true;
    if (!s.mesh) {
        s.mesh = std::make_shared<Mesh>();
    }
    s.geometry = XRFrameMapping::Rectangle(plane->min, plane->max, plane->y);
    RebuildMesh(s);
    activeSurface_ = plane->id;
}

// The harmonics pointer is null when the page has no coefficients. A rejected estimate leaves
// light_ as it was.
void WebXREngine::SetLight(const glm::vec3& primaryIntensity, const float* sphericalHarmonics) {
    if (const auto estimate = XRLightFromWebXR::Estimate(primaryIntensity, sphericalHarmonics)) {
        light_ = *estimate;
    } else {
        ErrorOnce("light",
                  "The AR session gave a light estimate that is not a number; the last "
                  "one is kept");
    }
}

void WebXREngine::SetImageResult(int index, const glm::vec3& position, const glm::quat& orientation,
                                 float measuredWidthInMeters, bool tracked) {
    if (index < 0 || static_cast<size_t>(index) >= sessionImages_.size() || !Finite(position) ||
        !IsUsableRotation(orientation)) {
        return;
    }
    // Goes from index to name to picture, because images_ may have been replaced since the session
    // was requested, and the index has a meaning only in sessionImages_.
    const auto image = images_.find(sessionImages_[static_cast<size_t>(index)]);
    if (image == images_.end()) {
        return;  // the scene no longer searches for it
    }
    Target t;
    t.index = index;
    // Kept in device space and mapped to the scene in GetDetectedTargets, so a change of placement
    // reaches targets already stored.
    t.devicePose = {XRFrameMapping::PointFromWebXR(position),
                    XRFrameMapping::ImageRotationFromWebXR(orientation)};
    // A width that is zero, negative or not finite counts as not measured, and the width declared
    // with the picture is used instead.
    t.width = std::isfinite(measuredWidthInMeters) && measuredWidthInMeters > 0.0f
                  ? measuredWidthInMeters
                  : image->second.targetWidthInMeters;
    t.tracked = tracked;
    targets_.push_back(t);
}

void WebXREngine::SetImageUntrackable(int index) {
    if (index < 0 || static_cast<size_t>(index) >= sessionImages_.size()) {
        return;
    }
    const std::string& name = sessionImages_[static_cast<size_t>(index)];
    // Shares the set used by ErrorOnce, so a picture is named once even if later sessions report
    // it again.
    if (announced_.insert("untrackable " + name).second) {
        Warning("The browser's AR cannot track the picture \"" + name +
                "\": it has too few details to be told apart");
    }
}

// Closes the frame: stale planes go first, then the active surface is chosen among those left, and
// then the handler runs and sees the result of both.
void WebXREngine::EndFrame(unsigned framebuffer, const glm::ivec4& viewport) {
    // In a frame without a plane report, a missing mark says nothing about a plane, so all are
    // kept. Surfaces grown from hits never get the mark and are exempt.
    if (planesReported_) {
        for (auto it = surfaces_.begin(); it != surfaces_.end();) {
            it = !it->second.fromHits && !it->second.seen ? surfaces_.erase(it) : std::next(it);
        }
    }
    ChooseActiveSurface();
    lastFrame_.framebuffer = framebuffer;
    lastFrame_.viewport = viewport;
    // The last usable projection, which may come from an earlier frame if this one's was refused.
    lastFrame_.projection = projection_;
    if (frameHandler_) {
        // The caller is the page's script, so a standard exception from the handler is logged here
        // and the page can go on to its next frame.
        try {
            frameHandler_(lastFrame_);
        } catch (const std::exception& e) {
            Error(e.what());
        }
    }
}

// Leaves activeSurface_ at 0 or at the id of a surface that exists, which is why it must run after
// the removal in EndFrame.
void WebXREngine::ChooseActiveSurface() {
    if (surfaces_.empty()) {
        activeSurface_ = 0;
        return;
    }
    if ((features_ & kPlaneDetection) == 0) {
        // Hit-test surfaces: the one hit last, for as long as it is kept.
        if (surfaces_.count(activeSurface_) == 0) {
            activeSurface_ = 0;
        }
        return;
    }
    // What the phone looks at; else what it offered before, while that lasts; else the
    // largest plane.
    if (viewer_) {
        // The ray is cast in scene space, where the meshes are, so the reach in metres is
        // converted as well. Straight ahead is +Z there.
        const XRPose camera = placement_.PoseToScene(*viewer_);
        const glm::vec3 ahead = glm::normalize(camera.rotation * glm::vec3(0, 0, 1));
        std::optional<float> nearest;
        int64_t looked = 0;
        for (const auto& [id, s] : surfaces_) {
            const auto d = XRFrameMapping::RayHitDistance(camera.position, ahead,
                                                          s.mesh->Vertices(), s.mesh->Triangles(),
                                                          placement_.LengthToScene(kGazeReach));
            // The nearest hit wins: looking over a table top 1.2 away with the floor 3 behind it
            // on the same ray selects the table.
            if (d && (!nearest || *d < *nearest)) {
                nearest = d;
                looked = id;
            }
        }
        if (looked != 0) {
            activeSurface_ = looked;
            return;
        }
    }
    if (surfaces_.count(activeSurface_) != 0) {
        return;
    }
    // Starts below zero so that even a plane with an area of 0 can be chosen.
    float largest = -1.0f;
    for (const auto& [id, s] : surfaces_) {
        if (s.geometry.area > largest) {
            largest = s.geometry.area;
            activeSurface_ = id;
        }
    }
}

// --- Surfaces and pictures --------------------------------------------------------------

void WebXREngine::RebuildMesh(KnownSurface& s) const {
    // The geometry stays in device space and only the mesh is written in scene space. SetPlane can
    // therefore compare new outlines with the old one, and RebuildMeshes can start afresh after a
    // new placement.
    const auto& g = s.geometry;
    placement_.MeshToScene(*s.mesh, g.vertices, g.normals, g.uvs, g.triangles);
}

void WebXREngine::RebuildMeshes() {
    for (auto& [id, s] : surfaces_) {
        if (s.mesh) {
            RebuildMesh(s);
        }
    }
}

XRSurface WebXREngine::GetSurface(int64_t id) const {
    const auto it = surfaces_.find(id);
    // Ids may be stale, since planes come and go between frames; those get NO_SURFACE, as does the
    // 0 that means none.
    if (id == 0 || it == surfaces_.end()) {
        return XRSurface::NO_SURFACE;
    }
    const KnownSurface& known = it->second;
    return placement_.SurfaceToScene(id, known.geometry.type, known.geometry.rotation, known.mesh);
}

void WebXREngine::SetDetectionImages(std::map<std::string, XRDetectionImage> images) {
    // Takes effect at once for lookups: results for a picture no longer in the map are left out,
    // even in the running session.
    images_ = std::move(images);
    if (state_ == State::Running || state_ == State::Requesting) {
        Warning(
            "AR is already running: the pictures to search for take effect when it starts "
            "again");
    }
    SendImages();
}

// Replaces the page's whole list. A refused picture takes no index: if the first of two is
// refused, the second becomes index 0, both in the page's calls and in sentImages_.
void WebXREngine::SendImages() {
    wf_js_xr_images_clear();
    sentImages_.clear();
    for (const auto& [name, image] : images_) {
        // Negative sizes become 0 before the cast, which would otherwise turn them into huge
        // counts. Three bytes are needed per pixel, so 640 by 480 is 307200 pixels and takes at
        // least 921600 bytes.
        const size_t pixels = static_cast<size_t>(std::max(image.widthInPixels, 0)) *
                              static_cast<size_t>(std::max(image.heightInPixels, 0));
        if (pixels == 0 || image.imageData.size() < pixels * 3 ||
            (image.encoding != XRDetectionImage::Encoding::RGB24 &&
             image.encoding != XRDetectionImage::Encoding::RGB24_INVERTED_Y)) {
            Error("The picture \"" + name +
                  "\" to search for has no RGB pixels of its size; AR "
                  "does not search for it");
            continue;
        }
        wf_js_xr_image_add(name.c_str(), image.widthInPixels, image.heightInPixels,
                           image.imageData.data(), static_cast<int>(image.encoding),
                           image.targetWidthInMeters);
        sentImages_.push_back(name);
    }
}

std::vector<XRDetectedImageTarget> WebXREngine::GetDetectedTargets() const {
    std::vector<XRDetectedImageTarget> out;
    for (const auto& t : targets_) {
        if (static_cast<size_t>(t.index) >= sessionImages_.size()) {
            continue;
        }
        const std::string& name = sessionImages_[static_cast<size_t>(t.index)];
        const auto image = images_.find(name);
        if (image == images_.end()) {
            continue;
        }
        XRDetectedImageTarget d;
        // Shifted by one so that the first picture has id 1 and not 0.
        d.id = t.index + 1;
        d.name = name;
        d.position = placement_.PointToScene(t.devicePose.position);
        d.rotation = placement_.RotationToScene(t.devicePose.rotation);
        d.width = placement_.LengthToScene(t.width);
        // The browser gives no height, so it follows from the picture's proportions: a width of
        // 0.2 and 400 by 300 pixels give 0.15. The lower bound of 1 prevents a division by zero.
        d.height = d.width * static_cast<float>(image->second.heightInPixels) /
                   static_cast<float>(std::max(image->second.widthInPixels, 1));
        d.trackingState = t.tracked ? XRDetectedImageTarget::TrackingState::FULL_TRACKING
                                    : XRDetectedImageTarget::TrackingState::LAST_KNOWN_POSE;
        out.push_back(d);
    }
    return out;
}

std::string WebXREngine::Describe() const {
    Json v = Json::object();
    v["state"] = StateName(state_);
    Json features = Json::array();
    for (const auto& [bit, name] : {std::pair{kHitTest, "hit-test"},
                                    {kPlaneDetection, "plane-detection"},
                                    {kLightEstimation, "light-estimation"},
                                    {kImageTracking, "image-tracking"},
                                    {kDomOverlay, "dom-overlay"}}) {
        if ((features_ & bit) != 0) {
            features.push_back(name);
        }
    }
    v["features"] = std::move(features);
    v["capabilities"] = ARRecordingWriter::ToJson(capabilities_);
    const XRPose camera = GetCameraPose();
    v["camera"] = {{"position", ARRecordingWriter::ToJson(camera.position)},
                   {"rotation", ARRecordingWriter::ToJson(camera.rotation)},
                   {"tracking", viewer_.has_value()},
                   {"fieldOfView", fieldOfView_}};
    v["activeSurface"] = activeSurface_;
    Json surfaces = Json::array();
    for (const auto& [id, s] : surfaces_) {
        const XRSurface surface = GetSurface(id);
        // The centre is the mean of the mesh's vertices in scene space, summed in double precision
        // to limit rounding. With no vertices, the divisor of 1 gives the origin.
        glm::dvec3 sum(0.0);
        for (const auto& p : s.mesh->Vertices()) {
            sum += glm::dvec3(p);
        }
        const size_t n = std::max<size_t>(s.mesh->VertexCount(), 1);
        surfaces.push_back(
            {{"id", id},
             {"type", static_cast<int>(s.geometry.type)},
             {"fromHits", s.fromHits},
             {"vertices", s.mesh->VertexCount()},
             {"triangles", s.mesh->TriangleCount()},
             {"center", ARRecordingWriter::ToJson(glm::vec3(sum / static_cast<double>(n)))},
             {"rotation", ARRecordingWriter::ToJson(surface.rotation)}});
    }
    v["surfaces"] = std::move(surfaces);
    v["light"] = {{"exposure", light_.exposure}, {"kelvin", light_.colorTemperature}};
    Json targets = Json::array();
    for (const auto& t : GetDetectedTargets()) {
        targets.push_back(ARRecordingWriter::ToJson(t));
    }
    v["targets"] = std::move(targets);
    v["images"] = sentImages_;
    v["frame"] = {{"time", lastFrame_.time},
                  {"framebuffer", lastFrame_.framebuffer},
                  {"viewport", Json::array({lastFrame_.viewport.x, lastFrame_.viewport.y,
                                            lastFrame_.viewport.z, lastFrame_.viewport.w})}};
    return ToCompactText(v);
}

}  // namespace wf

// --- The page's calls -------------------------------------------------------------------
// Numbers come through a scratch buffer of floats that the page fills right before each
// call; poses are position x y z then orientation x y z w, as WebXR gives them.

using wf::WebXREngine;

extern "C" {

// Room for `floats` numbers, valid until the next call of this function.
EMSCRIPTEN_KEEPALIVE float* wf_web_xr_scratch(int floats) {
    // The largest message is a plane: 7 floats of pose and two for each outline point. The light
    // call needs 30 floats, so kMaxPolygonPoints must not fall below 12, where the cap is 31.
    constexpr int kMaxFloats = 7 + 2 * static_cast<int>(wf::XRFrameMapping::kMaxPolygonPoints);
    auto& s = wf::Scratch();
    s.assign(static_cast<size_t>(std::clamp(floats, 0, kMaxFloats)), 0.0f);
    return s.data();
}

EMSCRIPTEN_KEEPALIVE void wf_web_xr_session_started(int features) {
    // The page may call when no engine exists, before one is made or after it is gone; such calls
    // do nothing.
    if (wf::current != nullptr) {
        wf::current->OnSessionStarted(features);
    }
}

EMSCRIPTEN_KEEPALIVE void wf_web_xr_session_failed(const char* reason, int waitingForTouch) {
    if (wf::current != nullptr) {
        // A std::string must not be built from a null pointer, so a missing reason becomes an
        // empty text.
        wf::current->OnSessionFailed(reason != nullptr ? reason : "", waitingForTouch != 0);
    }
}

EMSCRIPTEN_KEEPALIVE void wf_web_xr_session_ended() {
    if (wf::current != nullptr) {
        wf::current->OnSessionEnded();
    }
}

EMSCRIPTEN_KEEPALIVE void wf_web_xr_frame_begin(double time) {
    if (wf::current != nullptr) {
        wf::current->BeginFrame(time);
    }
}

// The view: pose (7) and projection (16, column-major).
EMSCRIPTEN_KEEPALIVE void wf_web_xr_view(const float* data) {
    if (wf::current == nullptr || !wf::InScratch(data, 23)) {
        return;
    }
    glm::mat4 projection;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // glm indexes the column first. Column 3, row 2 is read from data[7 + 12 + 2], which
            // is data[21]; the last element is data[22], hence the 23 floats checked above.
            projection[c][r] = data[7 + 4 * c + r];
        }
    }
    wf::current->SetView(wf::Vec3At(data), wf::QuatAt(data + 3), projection);
}

EMSCRIPTEN_KEEPALIVE void wf_web_xr_planes_reported() {
    if (wf::current != nullptr) {
        // Belongs between the frame's begin, which clears planesReported_, and its end, which
        // reads it. It matters even when no plane follows, since that is how the last planes get
        // removed.
        wf::current->SetPlanesReported();
    }
}

// A plane: orientation 1 horizontal, 2 vertical, else unknown; pose (7), then `points`
// outline points (x, z).
EMSCRIPTEN_KEEPALIVE void wf_web_xr_plane(int id, int orientation, const float* data, int points) {
    // The point count is bounded before it enters the size sum. An outline of 4 points needs 7 + 8
    // = 15 floats.
    if (wf::current == nullptr || points < 0 ||
        static_cast<size_t>(points) > wf::XRFrameMapping::kMaxPolygonPoints ||
        !wf::InScratch(data, 7 + 2 * static_cast<size_t>(points))) {
        return;
    }
    std::vector<glm::vec2> polygon;
    polygon.reserve(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        polygon.emplace_back(data[7 + 2 * i], data[8 + 2 * i]);
    }
    const auto type = orientation == 1   ? wf::XRSurface::Type::HORIZONTAL_PLANE
                      : orientation == 2 ? wf::XRSurface::Type::VERTICAL_PLANE
                                         : wf::XRSurface::Type::UNSPECIFIED;
    wf::current->SetPlane(id, type, wf::Vec3At(data), wf::QuatAt(data + 3), polygon);
}

EMSCRIPTEN_KEEPALIVE void wf_web_xr_hit(const float* data) {
    if (wf::current != nullptr && wf::InScratch(data, 7)) {
        wf::current->SetHitTestResult(wf::Vec3At(data), wf::QuatAt(data + 3));
    }
}

// The light: primary intensity (3), then 27 spherical harmonics coefficients when given.
EMSCRIPTEN_KEEPALIVE void wf_web_xr_light(const float* data, int hasSphericalHarmonics) {
    // Asking for only 3 floats when there are no coefficients lets the page send a short buffer.
    const size_t count = hasSphericalHarmonics != 0 ? 30 : 3;
    if (wf::current != nullptr && wf::InScratch(data, count)) {
        wf::current->SetLight(wf::Vec3At(data), hasSphericalHarmonics != 0 ? data + 3 : nullptr);
    }
}

EMSCRIPTEN_KEEPALIVE void wf_web_xr_image(int index, const float* data, float measuredWidth,
                                          int tracked) {
    if (wf::current != nullptr && wf::InScratch(data, 7)) {
        wf::current->SetImageResult(index, wf::Vec3At(data), wf::QuatAt(data + 3), measuredWidth,
                                    tracked != 0);
    }
}

EMSCRIPTEN_KEEPALIVE void wf_web_xr_image_untrackable(int index) {
    if (wf::current != nullptr) {
        wf::current->SetImageUntrackable(index);
    }
}

// The frame's data is in: the host draws it into `framebuffer` (a GL name the page
// registered for the session's layer; 0 the default) at the viewport.
EMSCRIPTEN_KEEPALIVE void wf_web_xr_frame(int framebuffer, int x, int y, int width, int height) {
    if (wf::current != nullptr) {
        // A negative name would become a huge number when made unsigned, so it falls back to 0,
        // the default framebuffer.
        wf::current->EndFrame(static_cast<unsigned>(std::max(framebuffer, 0)),
                              glm::ivec4(x, y, width, height));
    }
}

// The engine's state as JSON (tests, the console); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* wf_web_xr_state() {
    // Static, so the text outlives the call and the page can read it through the returned pointer.
    static std::string reply;
    reply = wf::current != nullptr ? wf::current->Describe() : "null";
    return reply.c_str();
}

}  // extern "C"
