#include "backends/SimulatedAREngine.h"

#include "backends/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>

#include <fmt/format.h>
#include <glm/gtc/constants.hpp>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/PlatformError.h"
#include "platform/Rotation.h"

namespace wf {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw PlatformError(what);
}

void OnlyKeys(const Json& object, std::string_view what,
              std::initializer_list<std::string_view> keys) {
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (const auto k : keys) {
            known = known || key == k;
        }
        if (!known) {
            Fail(std::string(what) + " has an unknown member \"" + key + "\"");
        }
    }
}

const Json& Member(const Json& object, std::string_view key, std::string_view what) {
    const auto it = object.find(key);
    if (it == object.end()) {
        Fail(std::string(what) + " lacks \"" + std::string(key) + "\"");
    }
    return *it;
}

double Number(const Json& value, const std::string& what) {
    if (!value.is_number()) {
        Fail(what + " is not a number");
    }
    const double d = value.get<double>();
    if (!std::isfinite(d)) {
        Fail(what + " is not a finite number");
    }
    return d;
}

float Float(const Json& value, const std::string& what) {
    const double d = Number(value, what);
    if (std::abs(d) > 3.0e38) {
        Fail(what + " is too large");
    }
    return static_cast<float>(d);
}

int64_t Id(const Json& value, const std::string& what) {
    if (!value.is_number_integer()) {
        Fail(what + " is not a whole number");
    }
    return value.get<int64_t>();
}

template <typename E>
E Enum(const Json& value, const std::string& what, int maxValue) {
    if (!value.is_number_integer()) {
        Fail(what + " is not a whole number");
    }
    const auto v = value.get<int64_t>();
    if (v < 0 || v > maxValue) {
        Fail(what + " has the unknown value " + std::to_string(v));
    }
    return static_cast<E>(v);
}

template <int N>
glm::vec<N, float> Vec(const Json& value, const std::string& what) {
    if (!value.is_array() || value.size() != N) {
        Fail(what + " is not a list of " + std::to_string(N) + " numbers");
    }
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i) {
        v[i] = Float(value[static_cast<size_t>(i)], what);
    }
    return v;
}

// A place in metres from the tracking origin; farther than any phone tracks is refused,
// so that placing and drawing it stay finite.
glm::vec3 Position(const Json& value, const std::string& what) {
    const glm::vec3 p = Vec<3>(value, what);
    for (int i = 0; i < 3; ++i) {
        if (std::abs(p[i]) > SimulatedAREngine::kMaxDistance) {
            Fail(fmt::format("{} is more than {} metres from the tracking origin", what,
                             SimulatedAREngine::kMaxDistance));
        }
    }
    return p;
}

// A size in metres: above 0 and no farther than a place may be.
float Length(const Json& value, const std::string& what) {
    const float d = Float(value, what);
    if (!(d > 0.0f) || d > SimulatedAREngine::kMaxDistance) {
        Fail(fmt::format("{} {} is not a length above 0 and up to {} metres", what, d,
                         SimulatedAREngine::kMaxDistance));
    }
    return d;
}

// Normalised in double: a float's square of a large component is infinite, and its
// normal then zero, which would write a frame that cannot be read back.
glm::quat Quat(const Json& value, const std::string& what) {
    const glm::dvec4 v(Vec<4>(value, what + " (x, y, z, w)"));
    const double len = glm::length(v);
    if (!(len > 1e-6)) {
        Fail(what + " is not a rotation (its length is zero)");
    }
    const glm::dvec4 n = v / len;
    return glm::normalize(glm::quat(static_cast<float>(n.w), static_cast<float>(n.x),
                                    static_cast<float>(n.y), static_cast<float>(n.z)));
}

Json ToJson(const glm::vec3& v) {
    return Json::array({v.x, v.y, v.z});
}
Json ToJson(const glm::vec2& v) {
    return Json::array({v.x, v.y});
}
Json ToJson(const glm::quat& q) {
    return Json::array({q.x, q.y, q.z, q.w});
}

SimulatedAREngine::SurfaceRecord ParseSurface(const Json& s) {
    const std::string what = "the surface";
    if (!s.is_object()) {
        Fail("\"surface\" is neither an object nor null");
    }
    OnlyKeys(s, what, {"id", "type", "rotation", "vertices", "triangles", "normals", "uvs"});
    SimulatedAREngine::SurfaceRecord r;
    r.id = Id(Member(s, "id", what), "the surface id");
    if (r.id == 0) {
        Fail("the surface id is 0, which means no surface");
    }
    r.type = Enum<XRSurface::Type>(Member(s, "type", what), "the surface type", 2);
    if (s.contains("rotation")) {
        r.rotation = Quat(s["rotation"], "the surface rotation");
    }
    const Json& vertices = Member(s, "vertices", what);
    if (!vertices.is_array() || vertices.size() < 3) {
        Fail("the surface mesh has fewer than three vertices");
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        r.vertices.push_back(Position(vertices[i], "surface vertex " + std::to_string(i)));
    }
    const Json& triangles = Member(s, "triangles", what);
    if (!triangles.is_array() || triangles.size() % 3 != 0) {
        Fail("the surface triangles are not a list of index triples");
    }
    for (size_t i = 0; i < triangles.size(); ++i) {
        const Json& t = triangles[i];
        if (!t.is_number_integer()) {
            Fail("triangle index " + std::to_string(i) + " is not a whole number");
        }
        const auto index = t.get<int64_t>();
        if (index < 0 || index >= static_cast<int64_t>(r.vertices.size())) {
            Fail("triangle index " + std::to_string(i) + " (" + std::to_string(index) +
                 ") is out of range for " + std::to_string(r.vertices.size()) + " vertices");
        }
        r.triangles.push_back(static_cast<int>(index));
    }
    if (s.contains("normals")) {
        const Json& normals = s["normals"];
        if (!normals.is_array() || normals.size() != r.vertices.size()) {
            Fail("the surface has a different number of normals than vertices");
        }
        for (size_t i = 0; i < normals.size(); ++i) {
            r.normals.push_back(Vec<3>(normals[i], "surface normal " + std::to_string(i)));
        }
    } else {
        // The surface's up: its rotation turns the ground's up onto the plane's normal.
        const glm::vec3 n = r.rotation * glm::vec3(0, 1, 0);
        r.normals.assign(r.vertices.size(), n);
    }
    if (s.contains("uvs")) {
        const Json& uvs = s["uvs"];
        if (!uvs.is_array() || uvs.size() != r.vertices.size()) {
            Fail("the surface has a different number of texture coordinates than vertices");
        }
        for (size_t i = 0; i < uvs.size(); ++i) {
            r.uvs.push_back(Vec<2>(uvs[i], "surface texture coordinate " + std::to_string(i)));
        }
    } else {
        for (const auto& v : r.vertices) {
            r.uvs.emplace_back(v.x, v.z);
        }
    }
    return r;
}

}  // namespace

SimulatedAREngine::SimulatedAREngine() : alive_(std::make_shared<bool>(true)) {}

SimulatedAREngine::~SimulatedAREngine() = default;

SimulatedAREngine::Frame SimulatedAREngine::ParseFrame(const Json& line) {
    if (!line.is_object()) {
        Fail("the line is not a JSON object");
    }
    OnlyKeys(line, "the frame",
             {"time", "capabilities", "camera", "surface", "lostSurfaces", "points", "light",
              "targets"});
    Frame f;
    f.time = Number(Member(line, "time", "the frame"), "the time");
    if (f.time < 0.0) {
        Fail("the time is negative");
    }
    if (line.contains("capabilities")) {
        const Json& c = line["capabilities"];
        if (!c.is_object()) {
            Fail("\"capabilities\" is not an object");
        }
        OnlyKeys(c, "the capabilities",
                 {"positionTracking", "surfaceEstimation", "targetImageDetection"});
        XRCapabilities caps;
        if (c.contains("positionTracking")) {
            caps.positionTracking = Enum<XRCapabilities::PositionTracking>(c["positionTracking"],
                                                                           "positionTracking", 2);
        }
        if (c.contains("surfaceEstimation")) {
            caps.surfaceEstimation = Enum<XRCapabilities::SurfaceEstimation>(
                c["surfaceEstimation"], "surfaceEstimation", 3);
        }
        if (c.contains("targetImageDetection")) {
            caps.targetImageDetection = Enum<XRCapabilities::TargetImageDetection>(
                c["targetImageDetection"], "targetImageDetection", 2);
        }
        f.capabilities = caps;
    }
    if (line.contains("camera")) {
        const Json& c = line["camera"];
        if (!c.is_object()) {
            Fail("\"camera\" is not an object");
        }
        OnlyKeys(c, "the camera", {"position", "rotation"});
        XRPose pose;
        pose.position = Position(Member(c, "position", "the camera"), "the camera position");
        pose.rotation = Quat(Member(c, "rotation", "the camera"), "the camera rotation");
        f.camera = pose;
    }
    if (line.contains("surface")) {
        f.hasSurface = true;
        if (!line["surface"].is_null()) {
            f.surface = ParseSurface(line["surface"]);
        }
    }
    if (line.contains("lostSurfaces")) {
        const Json& lost = line["lostSurfaces"];
        if (!lost.is_array()) {
            Fail("\"lostSurfaces\" is not a list");
        }
        for (size_t i = 0; i < lost.size(); ++i) {
            f.lostSurfaces.push_back(Id(lost[i], "lost surface " + std::to_string(i)));
        }
    }
    if (line.contains("points")) {
        const Json& points = line["points"];
        if (!points.is_array()) {
            Fail("\"points\" is not a list");
        }
        for (size_t i = 0; i < points.size(); ++i) {
            const std::string what = "point " + std::to_string(i);
            const Json& p = points[i];
            if (!p.is_object()) {
                Fail(what + " is not an object");
            }
            OnlyKeys(p, what, {"id", "position", "confidence"});
            XRWorldPoint w;
            w.id = Id(Member(p, "id", what), what + " id");
            w.position = Position(Member(p, "position", what), what + " position");
            w.confidence =
                p.contains("confidence") ? Float(p["confidence"], what + " confidence") : 1.0f;
            if (w.confidence < 0.0f || w.confidence > 1.0f) {
                Fail(fmt::format("{} confidence {} is outside 0 to 1", what, w.confidence));
            }
            f.points.push_back(w);
        }
    }
    if (line.contains("light")) {
        const Json& l = line["light"];
        if (!l.is_object()) {
            Fail("\"light\" is not an object");
        }
        OnlyKeys(l, "the light", {"exposure", "kelvin"});
        XRLightEstimate est;
        est.exposure = Float(Member(l, "exposure", "the light"), "the exposure");
        // The scene's light is 1 + exposure times its own: from dark to twice as bright.
        if (est.exposure < kMinExposure || est.exposure > kMaxExposure) {
            Fail(fmt::format("the exposure {} is outside {} to {}", est.exposure, kMinExposure,
                             kMaxExposure));
        }
        est.colorTemperature = Float(Member(l, "kelvin", "the light"), "the colour temperature");
        if (est.colorTemperature < 0.0f) {
            Fail("the colour temperature is negative");
        }
        if (est.colorTemperature > kMaxKelvin) {
            Fail(fmt::format("the colour temperature {} is above {} kelvin", est.colorTemperature,
                             kMaxKelvin));
        }
        f.light = est;
    }
    if (line.contains("targets")) {
        const Json& targets = line["targets"];
        if (!targets.is_array()) {
            Fail("\"targets\" is not a list");
        }
        for (size_t i = 0; i < targets.size(); ++i) {
            const std::string what = "target " + std::to_string(i);
            const Json& t = targets[i];
            if (!t.is_object()) {
                Fail(what + " is not an object");
            }
            OnlyKeys(t, what,
                     {"id", "name", "position", "rotation", "width", "height", "trackingState"});
            XRDetectedImageTarget d;
            d.id = Id(Member(t, "id", what), what + " id");
            const Json& name = Member(t, "name", what);
            if (!name.is_string()) {
                Fail(what + " name is not a text");
            }
            d.name = name.get<std::string>();
            d.position = Position(Member(t, "position", what), what + " position");
            d.rotation = t.contains("rotation") ? Quat(t["rotation"], what + " rotation")
                                                : glm::quat(1, 0, 0, 0);
            d.width = Length(Member(t, "width", what), what + " width");
            d.height = Length(Member(t, "height", what), what + " height");
            d.trackingState = Enum<XRDetectedImageTarget::TrackingState>(
                Member(t, "trackingState", what), what + " trackingState", 3);
            f.targets.push_back(d);
        }
    }
    return f;
}

std::string SimulatedAREngine::ToJsonLine(const Frame& f) {
    Json j = Json::object();
    j["time"] = f.time;
    if (f.capabilities) {
        j["capabilities"] = {
            {"positionTracking", static_cast<int>(f.capabilities->positionTracking)},
            {"surfaceEstimation", static_cast<int>(f.capabilities->surfaceEstimation)},
            {"targetImageDetection", static_cast<int>(f.capabilities->targetImageDetection)}};
    }
    if (f.camera) {
        j["camera"] = {{"position", ToJson(f.camera->position)},
                       {"rotation", ToJson(f.camera->rotation)}};
    }
    if (f.hasSurface) {
        if (!f.surface) {
            j["surface"] = nullptr;
        } else {
            const SurfaceRecord& s = *f.surface;
            Json js = Json::object();
            js["id"] = s.id;
            js["type"] = static_cast<int>(s.type);
            js["rotation"] = ToJson(s.rotation);
            Json v = Json::array();
            for (const auto& p : s.vertices) {
                v.push_back(ToJson(p));
            }
            js["vertices"] = std::move(v);
            js["triangles"] = s.triangles;
            Json n = Json::array();
            for (const auto& p : s.normals) {
                n.push_back(ToJson(p));
            }
            js["normals"] = std::move(n);
            Json uv = Json::array();
            for (const auto& p : s.uvs) {
                uv.push_back(ToJson(p));
            }
            js["uvs"] = std::move(uv);
            j["surface"] = std::move(js);
        }
    }
    if (!f.lostSurfaces.empty()) {
        j["lostSurfaces"] = f.lostSurfaces;
    }
    if (!f.points.empty()) {
        Json points = Json::array();
        for (const auto& p : f.points) {
            points.push_back(
                {{"id", p.id}, {"position", ToJson(p.position)}, {"confidence", p.confidence}});
        }
        j["points"] = std::move(points);
    }
    if (f.light) {
        j["light"] = {{"exposure", f.light->exposure}, {"kelvin", f.light->colorTemperature}};
    }
    if (!f.targets.empty()) {
        Json targets = Json::array();
        for (const auto& t : f.targets) {
            targets.push_back({{"id", t.id},
                               {"name", t.name},
                               {"position", ToJson(t.position)},
                               {"rotation", ToJson(t.rotation)},
                               {"width", t.width},
                               {"height", t.height},
                               {"trackingState", static_cast<int>(t.trackingState)}});
        }
        j["targets"] = std::move(targets);
    }
    return ToCompactText(j);
}

void SimulatedAREngine::ResetState() {
    next_ = 0;
    elapsed_ = 0.0;
    capabilities_ = XRCapabilities();
    cameraRaw_.reset();
    activeSurface_ = 0;
    surfaces_.clear();
    points_.clear();
    light_ = XRLightEstimate();
    targets_.clear();
}

std::vector<std::string> SimulatedAREngine::LoadRecording(std::string_view text,
                                                          std::string source) {
    std::vector<std::string> errors;
    std::vector<Frame> frames;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    double lastTime = 0.0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        try {
            Json json;
            try {
                json = ParseJson(line, "the line");
            } catch (const PlatformError& e) {
                Fail(std::string("not JSON: ") + e.what());
            }
            Frame frame = ParseFrame(json);
            if (!frames.empty() && frame.time < lastTime) {
                Fail("the time " + std::to_string(frame.time) + " is earlier than the line before");
            }
            lastTime = frame.time;
            frames.push_back(std::move(frame));
        } catch (const std::exception& e) {
            errors.push_back(source + " line " + std::to_string(number) + ": " + e.what());
        }
    }
    for (const auto& e : errors) {
        Report(e);
    }
    frames_ = std::move(frames);
    ResetState();
    AdvanceTo(0.0);
    return errors;
}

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
    frames_ = BuiltInRecording();
    ResetState();
    AdvanceTo(0.0);
}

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
            replayStart_ = e.GetTime().time - elapsed_;
            return;
        }
        const size_t applied = next_;
        AdvanceTo(e.GetTime().time - replayStart_);
        // A recorded frame moves the camera, the ground and the points: the picture changes.
        if (next_ != applied) {
            e.MarkPictureChanged();
        }
        if (next_ < frames_.size()) {
            e.RequestFrameAt(replayStart_ + frames_[next_].time);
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

void SimulatedAREngine::AdvanceTo(double t) {
    if (t > elapsed_) {
        elapsed_ = t;
    }
    while (next_ < frames_.size() && frames_[next_].time <= elapsed_) {
        Apply(frames_[next_]);
        ++next_;
    }
}

void SimulatedAREngine::Apply(const Frame& f) {
    if (f.capabilities) {
        capabilities_ = *f.capabilities;
    }
    if (f.camera) {
        cameraRaw_ = f.camera;
    }
    for (const int64_t id : f.lostSurfaces) {
        surfaces_.erase(id);
        if (activeSurface_ == id) {
            activeSurface_ = 0;
        }
    }
    if (f.hasSurface) {
        if (f.surface) {
            auto& known = surfaces_[f.surface->id];
            known.record = *f.surface;
            if (!known.mesh) {
                known.mesh = std::make_shared<Mesh>();
            }
            RebuildMesh(known);
            activeSurface_ = f.surface->id;
        } else {
            activeSurface_ = 0;
        }
    }
    points_ = f.points;
    if (f.light) {
        light_ = *f.light;
    }
    targets_ = f.targets;
}

void SimulatedAREngine::RebuildMesh(KnownSurface& s) const {
    std::vector<glm::vec3> vertices;
    vertices.reserve(s.record.vertices.size());
    for (const auto& v : s.record.vertices) {
        vertices.push_back(ToScene(v));
    }
    std::vector<glm::vec3> normals;
    normals.reserve(s.record.normals.size());
    for (const auto& n : s.record.normals) {
        normals.push_back(originRot_ * n);
    }
    s.mesh->Clear();
    s.mesh->SetVertices(std::move(vertices));
    s.mesh->SetNormals(std::move(normals));
    s.mesh->SetUVs(s.record.uvs);
    s.mesh->SetTriangles(s.record.triangles);
}

XRSurface SimulatedAREngine::GetSurface(int64_t id) const {
    const auto it = surfaces_.find(id);
    if (id == 0 || it == surfaces_.end()) {
        return XRSurface::NO_SURFACE;
    }
    XRSurface s;
    s.id = id;
    s.type = it->second.record.type;
    s.rotation = glm::normalize(originRot_ * it->second.record.rotation);
    s.mesh = it->second.mesh;
    return s;
}

std::vector<XRWorldPoint> SimulatedAREngine::GetWorldPoints() const {
    std::vector<XRWorldPoint> out = points_;
    for (auto& p : out) {
        p.position = ToScene(p.position);
    }
    return out;
}

void SimulatedAREngine::SetupCamera(Camera* camera, const glm::vec3& position,
                                    const glm::quat& rotation, float scale) {
    if (camera != nullptr) {
        camera->fieldOfView = deviceFieldOfView;
    }
    originPos_ = position;
    originRot_ = glm::normalize(rotation);
    scale_ = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
    cameraSetUp_ = true;
    for (auto& [id, s] : surfaces_) {
        RebuildMesh(s);
    }
}

XRPose SimulatedAREngine::GetCameraPose() const {
    if (!cameraRaw_) {
        return {originPos_, originRot_};
    }
    return {ToScene(cameraRaw_->position), glm::normalize(originRot_ * cameraRaw_->rotation)};
}

void SimulatedAREngine::SetDetectionImages(std::map<std::string, XRDetectionImage> images) {
    images_ = std::move(images);
    ++imageCalls_;
}

std::vector<XRDetectedImageTarget> SimulatedAREngine::GetDetectedTargets() const {
    // Only pictures the app asked for can be recognised.
    std::vector<XRDetectedImageTarget> out;
    for (const auto& t : targets_) {
        if (images_.count(t.name) == 0) {
            continue;
        }
        XRDetectedImageTarget d = t;
        d.position = ToScene(t.position);
        d.rotation = glm::normalize(originRot_ * t.rotation);
        d.width *= scale_;
        d.height *= scale_;
        out.push_back(d);
    }
    return out;
}

// --- Camera picture ---------------------------------------------------------------

float SimulatedAREngine::RoomFloorY() const {
    constexpr float kDefaultFloorY = -1.2f;
    bool found = false;
    float lowest = 0.0f;
    for (const auto& [id, s] : surfaces_) {
        if (s.record.type != XRSurface::Type::HORIZONTAL_PLANE) {
            continue;
        }
        for (const auto& v : s.record.vertices) {
            if (!found || v.y < lowest) {
                lowest = v.y;
                found = true;
            }
        }
    }
    return found ? lowest : kDefaultFloorY;
}

PicturePtr SimulatedAREngine::CurrentPicture() const {
    return PictureFrom(GetCameraPose());
}

PicturePtr SimulatedAREngine::PictureFrom(const XRPose& scenePose) const {
    if (disabled_ || !cameraSetUp_ || cameraPictureWidth <= 0 || cameraPictureHeight <= 0) {
        return nullptr;
    }
    // Back from scene units to the recording's metres, where the room is.
    const glm::quat toRecording = glm::inverse(originRot_);
    PictureKey key;
    key.position = toRecording * (scenePose.position - originPos_) / scale_;
    key.rotation = glm::normalize(toRecording * scenePose.rotation);
    key.fieldOfView = deviceFieldOfView;
    key.floorY = RoomFloorY();
    key.width = cameraPictureWidth;
    key.height = cameraPictureHeight;
    if (!picture_ || !(key == pictureKey_)) {
        picture_ = DrawRoom({key.position, key.rotation}, key.fieldOfView, key.width, key.height,
                            key.floorY);
        pictureKey_ = key;
    }
    return picture_;
}

PicturePtr SimulatedAREngine::DrawRoom(const XRPose& pose, float fieldOfView, int width, int height,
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

    constexpr float kCeilingHeight = 2.8f;  // above the floor
    constexpr float kTile = 0.5f;           // floor tiles, metres
    constexpr float kGrout = 0.02f;
    constexpr float kFogDistance = 12.0f;  // the far floor fades toward the wall colour
    const glm::vec3 tileLight(0.72f, 0.66f, 0.58f);
    const glm::vec3 tileDark(0.60f, 0.54f, 0.47f);
    const glm::vec3 grout(0.40f, 0.37f, 0.34f);
    const glm::vec3 wallTop(0.88f, 0.86f, 0.80f);
    const glm::vec3 wallBottom(0.78f, 0.75f, 0.68f);
    const glm::vec3 skirting(0.35f, 0.28f, 0.22f);
    const glm::vec3 ceiling(0.93f, 0.93f, 0.91f);

    const float fov = std::clamp(std::isfinite(fieldOfView) ? fieldOfView : 60.0f, 1.0f, 179.0f);
    const float tanHalf = std::tan(glm::radians(fov) * 0.5f);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const glm::quat rotation = glm::normalize(pose.rotation);
    const glm::vec3 eye = pose.position;
    const float ceilingY = floorY + kCeilingHeight;

    for (int y = 0; y < height; ++y) {
        const float ny =
            (2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(height) - 1.0f) * tanHalf;
        for (int x = 0; x < width; ++x) {
            const float nx =
                (2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 1.0f) *
                tanHalf * aspect;
            const glm::vec3 dir = rotation * glm::normalize(glm::vec3(nx, ny, 1.0f));
            // The nearest of floor, ceiling and wall along the ray.
            float best = std::numeric_limits<float>::infinity();
            glm::vec3 color = ceiling;
            if (dir.y < -1e-6f && eye.y > floorY) {
                const float t = (floorY - eye.y) / dir.y;
                best = t;
                const glm::vec3 hit = eye + dir * t;
                const float u = hit.x / kTile;
                const float v = hit.z / kTile;
                const float fu = u - std::floor(u);
                const float fv = v - std::floor(v);
                const float g = kGrout / kTile;
                if (fu < g || fv < g) {
                    color = grout;
                } else {
                    const auto parity =
                        static_cast<int64_t>(std::floor(u)) + static_cast<int64_t>(std::floor(v));
                    color = (parity & 1) != 0 ? tileDark : tileLight;
                }
                color = glm::mix(color, wallBottom, std::min(t / kFogDistance, 1.0f));
            } else if (dir.y > 1e-6f && eye.y < ceilingY) {
                best = (ceilingY - eye.y) / dir.y;
                color = ceiling;
            }
            if (dir.z > 1e-6f && eye.z < wallDistance) {
                const float t = (wallDistance - eye.z) / dir.z;
                if (t < best) {
                    const float h = eye.y + dir.y * t - floorY;
                    if (h < 0.12f) {
                        color = skirting;
                    } else {
                        color = glm::mix(wallBottom, wallTop,
                                         std::clamp(h / kCeilingHeight, 0.0f, 1.0f));
                    }
                }
            }
            uint8_t* p = picture->Pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<uint8_t>(std::clamp(color[c], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        }
    }
    return picture;
}

std::vector<SimulatedAREngine::Frame> SimulatedAREngine::BuiltInRecording() {
    constexpr double kFps = 30.0;
    constexpr int kFrames = 300;  // ten seconds
    constexpr float kFloorY = -1.2f;
    std::vector<Frame> frames;
    frames.reserve(kFrames + 1);
    for (int i = 0; i <= kFrames; ++i) {
        const double time = i / kFps;
        const auto t = static_cast<float>(time);
        Frame f;
        f.time = time;
        if (i == 0) {
            f.capabilities =
                XRCapabilities(XRCapabilities::PositionTracking::ROTATION_AND_POSITION,
                               XRCapabilities::SurfaceEstimation::HORIZONTAL_AND_VERTICAL,
                               XRCapabilities::TargetImageDetection::FIXED_SIZE_IMAGE_TARGET);
        }
        // A hand-held phone: a slow sway, looking ahead and a little down.
        XRPose pose;
        pose.position = {0.05f * std::sin(0.5f * t), 0.02f * std::sin(1.3f * t),
                         0.05f * std::sin(0.3f * t)};
        pose.rotation =
            EulerToQuat({20.0f + 3.0f * std::sin(0.7f * t), 10.0f * std::sin(0.2f * t), 0.0f});
        f.camera = pose;

        // The floor is found after one second and grows, more toward the far side.
        if (t >= 1.0f) {
            const float h = std::min(0.3f + 0.3f * (t - 1.0f), 1.5f);
            SurfaceRecord floor;
            floor.id = 1;
            floor.type = XRSurface::Type::HORIZONTAL_PLANE;
            const float z0 = 1.0f - h;
            const float z1 = 1.0f + 1.5f * h;
            floor.vertices = {
                {-h, kFloorY, z0}, {h, kFloorY, z0}, {h, kFloorY, z1}, {-h, kFloorY, z1}};
            floor.triangles = {0, 2, 1, 0, 3, 2};
            floor.normals.assign(4, glm::vec3(0, 1, 0));
            for (const auto& v : floor.vertices) {
                floor.uvs.emplace_back(v.x, v.z);
            }
            f.hasSurface = true;
            f.surface.emplace(std::move(floor));
        }
        // A wall three metres ahead is offered for a second from t = 4.
        if (t >= 4.0f && t < 5.0f) {
            SurfaceRecord wall;
            wall.id = 2;
            wall.type = XRSurface::Type::VERTICAL_PLANE;
            wall.rotation = EulerToQuat({-90.0f, 0.0f, 0.0f});
            wall.vertices = {{-1, kFloorY, 3}, {1, kFloorY, 3}, {1, 0.8f, 3}, {-1, 0.8f, 3}};
            wall.triangles = {0, 2, 1, 0, 3, 2};
            wall.normals.assign(4, glm::vec3(0, 0, -1));
            for (const auto& v : wall.vertices) {
                wall.uvs.emplace_back(v.x, v.y);
            }
            f.hasSurface = true;
            f.surface.emplace(std::move(wall));
        }
        // Feature points on the floor (and the wall once seen), more as tracking settles.
        if (t >= 0.5f) {
            const int count = std::min(60, static_cast<int>(20.0f * t));
            for (int k = 0; k < count; ++k) {
                const float a = static_cast<float>(k);
                XRWorldPoint p;
                p.id = k + 1;
                const float jitter = 0.005f * std::sin(3.0f * t + a);
                if (k % 5 == 4 && t >= 4.0f) {
                    p.position = {std::fmod(a * 0.37f, 2.0f) - 1.0f,
                                  kFloorY + std::fmod(a * 0.23f, 2.0f), 3.0f + jitter};
                } else {
                    p.position = {std::fmod(a * 0.61f, 2.4f) - 1.2f, kFloorY + jitter,
                                  0.2f + std::fmod(a * 0.43f, 2.6f)};
                }
                p.confidence = 0.5f + 0.5f * std::fmod(a * 0.17f, 1.0f);
                f.points.push_back(p);
            }
        }
        // Late afternoon light: warmer and dimmer over the ten seconds.
        if (t >= 0.5f) {
            f.light = XRLightEstimate{0.4f - 0.06f * t, 6500.0f - 300.0f * t};
        }
        // The picture lies on the floor and comes into view at t = 6.
        if (t >= 6.0f) {
            XRDetectedImageTarget target;
            target.id = 1;
            target.name = std::string(kBuiltInPictureName);
            target.position = {0.3f, kFloorY + 0.001f, 1.2f};
            target.rotation = EulerToQuat({90.0f, 0.0f, 0.0f});
            target.width = 0.2f;
            target.height = 0.15f;
            target.trackingState = t < 8.0f ? XRDetectedImageTarget::TrackingState::FULL_TRACKING
                                            : XRDetectedImageTarget::TrackingState::LAST_KNOWN_POSE;
            f.targets.push_back(target);
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

}  // namespace wf
