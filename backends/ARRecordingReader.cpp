/*
 * Turns the text of an AR recording into frames, one line at a time, and gathers an error for each
 * line it refuses. Read cuts the text into lines and parses their JSON; ParseFrame then checks the
 * member names and runs the matching readers from kFrameMembers, each filling its own part of one
 * ARFrame. The readers check values through ARRecordingValues, which throws at the first bad one,
 * so a half-filled frame is dropped on the way to Read's catch. Time order is the one rule that
 * spans lines, and Read keeps it, not ParseFrame.
 */
#include "backends/ARRecordingReader.h"

#include <sstream>

#include <fmt/format.h>

#include "backends/ARRecordingValues.h"
#include "platform/PlatformError.h"

namespace wf {

namespace {

using V = ARRecordingValues;

// --- A surface ---------------------------------------------------------------------------

void ReadVertices(const Json& s, ARFrame::SurfaceRecord& r) {
    const Json& vertices = V::Member(s, "vertices", "the surface");
    if (!vertices.is_array() || vertices.size() < 3) {
        V::Fail("the surface mesh has fewer than three vertices");
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        r.vertices.push_back(V::Position(vertices[i], "surface vertex " + std::to_string(i)));
    }
}

// The indices are one flat list, three to a triangle, so [0, 1, 2, 0, 2, 3] is two triangles. An
// empty list passes, since 0 % 3 is 0. r.vertices must be filled before this runs, as its size is
// the bound for the indices.
void ReadTriangles(const Json& s, ARFrame::SurfaceRecord& r) {
    const Json& triangles = V::Member(s, "triangles", "the surface");
    if (!triangles.is_array() || triangles.size() % 3 != 0) {
        V::Fail("the surface triangles are not a list of index triples");
    }
    for (size_t i = 0; i < triangles.size(); ++i) {
        const Json& t = triangles[i];
        if (!t.is_number_integer()) {
            V::Fail("triangle index " + std::to_string(i) + " is not a whole number");
        }
        // Kept in 64 bits until the range is checked: narrowed to int first, an index such as
        // 4294967296 could turn into 0 and pass. With four vertices, 0 to 3 are accepted and 4 is
        // refused.
        const auto index = t.get<int64_t>();
        if (index < 0 || index >= static_cast<int64_t>(r.vertices.size())) {
            V::Fail("triangle index " + std::to_string(i) + " (" + std::to_string(index) +
                    ") is out of range for " + std::to_string(r.vertices.size()) + " vertices");
        }
        r.triangles.push_back(static_cast<int>(index));
    }
}

// Needs r.rotation and r.vertices already read, because absent normals are computed from the one
// and counted by the other. Recorded normals are kept as they stand, without being normalised.
void ReadNormals(const Json& s, ARFrame::SurfaceRecord& r) {
    const Json* normals = V::Optional(s, "normals");
    if (normals == nullptr) {
        // The surface's up: its rotation turns the ground's up onto the plane's normal.
        r.normals.assign(r.vertices.size(), r.rotation * glm::vec3(0, 1, 0));
        return;
    }
    if (!normals->is_array() || normals->size() != r.vertices.size()) {
        V::Fail("the surface has a different number of normals than vertices");
    }
    for (size_t i = 0; i < normals->size(); ++i) {
        r.normals.push_back(V::Vec<3>((*normals)[i], "surface normal " + std::to_string(i)));
    }
}

void ReadUvs(const Json& s, ARFrame::SurfaceRecord& r) {
    const Json* uvs = V::Optional(s, "uvs");
    if (uvs == nullptr) {
        // Without recorded coordinates the texture lies over the surface's x and z in metres: a
        // vertex at (2, 0, 3) gets (2, 3).
        for (const auto& v : r.vertices) {
            r.uvs.emplace_back(v.x, v.z);
        }
        return;
    }
    if (!uvs->is_array() || uvs->size() != r.vertices.size()) {
        V::Fail("the surface has a different number of texture coordinates than vertices");
    }
    for (size_t i = 0; i < uvs->size(); ++i) {
        r.uvs.push_back(V::Vec<2>((*uvs)[i], "surface texture coordinate " + std::to_string(i)));
    }
}

// Builds the record in a local value and returns it only when all its parts have passed. Id, type,
// vertices and triangles must be present; rotation, normals and uvs have fallbacks.
ARFrame::SurfaceRecord ParseSurface(const Json& s) {
    const std::string what = "the surface";
    if (!s.is_object()) {
        V::Fail("\"surface\" is neither an object nor null");
    }
    V::OnlyKeys(s, what, {"id", "type", "rotation", "vertices", "triangles", "normals", "uvs"});
    ARFrame::SurfaceRecord r;
    r.id = V::Id(V::Member(s, "id", what), "the surface id");
    // ARReplay keeps 0 as its mark for having no active surface and answers id 0 with NO_SURFACE,
    // so a real surface under that id could not be told apart.
    if (r.id == 0) {
        V::Fail("the surface id is 0, which means no surface");
    }
    // The last argument is the highest number accepted: 0, 1 and 2 pass and 3 is refused. An enum
    // value numbered above it is refused until the bound is raised here.
    r.type = V::Enum<XRSurface::Type>(V::Member(s, "type", what), "the surface type", 2);
    if (const Json* rotation = V::Optional(s, "rotation")) {
        r.rotation = V::Quat(*rotation, "the surface rotation");
    }
    // Vertices come first because the three readers after them check against their count. The
    // rotation above must also be set by now, since ReadNormals may use it.
    ReadVertices(s, r);
    ReadTriangles(s, r);
    ReadNormals(s, r);
    ReadUvs(s, r);
    return r;
}

// --- The members of a frame --------------------------------------------------------------

void ReadTime(const Json& value, ARFrame& f) {
    f.time = V::Number(value, "the time");
    if (f.time < 0.0) {
        V::Fail("the time is negative");
    }
}

void ReadCapabilities(const Json& value, ARFrame& f) {
    const Json& c = V::Object(value, "capabilities");
    V::OnlyKeys(c, "the capabilities",
                {"positionTracking", "surfaceEstimation", "targetImageDetection"});
    using C = XRCapabilities;
    // Starts from the defaults, so a capability left out of the object takes its default and not
    // the value of an earlier frame. ARReplay replaces the whole set when a frame carries one.
    C caps;
    if (const Json* v = V::Optional(c, "positionTracking")) {
        caps.positionTracking = V::Enum<C::PositionTracking>(*v, "positionTracking", 2);
    }
    if (const Json* v = V::Optional(c, "surfaceEstimation")) {
        caps.surfaceEstimation = V::Enum<C::SurfaceEstimation>(*v, "surfaceEstimation", 3);
    }
    if (const Json* v = V::Optional(c, "targetImageDetection")) {
        caps.targetImageDetection = V::Enum<C::TargetImageDetection>(*v, "targetImageDetection", 2);
    }
    f.capabilities = caps;
}

void ReadCamera(const Json& value, ARFrame& f) {
    const Json& c = V::Object(value, "camera");
    V::OnlyKeys(c, "the camera", {"position", "rotation"});
    XRPose pose;
    pose.position = V::Position(V::Member(c, "position", "the camera"), "the camera position");
    pose.rotation = V::Quat(V::Member(c, "rotation", "the camera"), "the camera rotation");
    f.camera = pose;
}

void ReadSurface(const Json& value, ARFrame& f) {
    // Set before the null check to keep three cases apart: no member leaves the active surface as
    // it was, null says there is none now, and an object names the new one.
    f.hasSurface = true;
    if (!value.is_null()) {
        f.surface = ParseSurface(value);
    }
}

// Ids are checked only for being whole numbers. One that was never seen, or is listed twice, does
// no harm to the replay, where erasing an unknown id changes nothing.
void ReadLostSurfaces(const Json& value, ARFrame& f) {
    const Json& lost = V::List(value, "lostSurfaces");
    for (size_t i = 0; i < lost.size(); ++i) {
        f.lostSurfaces.push_back(V::Id(lost[i], "lost surface " + std::to_string(i)));
    }
}

XRWorldPoint ParsePoint(const Json& p, const std::string& what) {
    if (!p.is_object()) {
        V::Fail(what + " is not an object");
    }
    V::OnlyKeys(p, what, {"id", "position", "confidence"});
    XRWorldPoint w;
    w.id = V::Id(V::Member(p, "id", what), what + " id");
    w.position = V::Position(V::Member(p, "position", what), what + " position");
    const Json* confidence = V::Optional(p, "confidence");
    // A point without a confidence counts as fully certain, 1, although the default of
    // XRWorldPoint's own field is 0.
    w.confidence = confidence != nullptr ? V::Float(*confidence, what + " confidence") : 1.0f;
    if (w.confidence < 0.0f || w.confidence > 1.0f) {
        V::Fail(fmt::format("{} confidence {} is outside 0 to 1", what, w.confidence));
    }
    return w;
}

void ReadPoints(const Json& value, ARFrame& f) {
    const Json& points = V::List(value, "points");
    for (size_t i = 0; i < points.size(); ++i) {
        f.points.push_back(ParsePoint(points[i], "point " + std::to_string(i)));
    }
}

void ReadLight(const Json& value, ARFrame& f) {
    const Json& l = V::Object(value, "light");
    V::OnlyKeys(l, "the light", {"exposure", "kelvin"});
    XRLightEstimate est;
    est.exposure = V::Float(V::Member(l, "exposure", "the light"), "the exposure");
    // The scene's light is 1 + exposure times its own: from dark to twice as bright.
    if (est.exposure < ARFrame::kMinExposure || est.exposure > ARFrame::kMaxExposure) {
        V::Fail(fmt::format("the exposure {} is outside {} to {}", est.exposure,
                            ARFrame::kMinExposure, ARFrame::kMaxExposure));
    }
    est.colorTemperature = V::Float(V::Member(l, "kelvin", "the light"), "the colour temperature");
    // Both bounds are themselves allowed: 0 and kMaxKelvin pass, and only values beyond them are
    // refused.
    if (est.colorTemperature < 0.0f) {
        V::Fail("the colour temperature is negative");
    }
    if (est.colorTemperature > ARFrame::kMaxKelvin) {
        V::Fail(fmt::format("the colour temperature {} is above {} kelvin", est.colorTemperature,
                            ARFrame::kMaxKelvin));
    }
    f.light = est;
}

// `what` carries the target's place in the list, so a bad width in the third one is reported as
// "target 2 width". The name is not compared with any known picture here; ARReplay::Targets does
// that when it is asked.
XRDetectedImageTarget ParseTarget(const Json& t, const std::string& what) {
    if (!t.is_object()) {
        V::Fail(what + " is not an object");
    }
    V::OnlyKeys(t, what,
                {"id", "name", "position", "rotation", "width", "height", "trackingState"});
    XRDetectedImageTarget d;
    d.id = V::Id(V::Member(t, "id", what), what + " id");
    const Json& name = V::Member(t, "name", what);
    if (!name.is_string()) {
        V::Fail(what + " name is not a text");
    }
    d.name = name.get<std::string>();
    d.position = V::Position(V::Member(t, "position", what), what + " position");
    const Json* rotation = V::Optional(t, "rotation");
    // glm's constructor takes w first, so this is the identity, although a recording writes the
    // same rotation as [0, 0, 0, 1].
    d.rotation =
        rotation != nullptr ? V::Quat(*rotation, what + " rotation") : glm::quat(1, 0, 0, 0);
    d.width = V::Length(V::Member(t, "width", what), what + " width");
    d.height = V::Length(V::Member(t, "height", what), what + " height");
    d.trackingState = V::Enum<XRDetectedImageTarget::TrackingState>(
        V::Member(t, "trackingState", what), what + " trackingState", 3);
    return d;
}

void ReadTargets(const Json& value, ARFrame& f) {
    const Json& targets = V::List(value, "targets");
    for (size_t i = 0; i < targets.size(); ++i) {
        f.targets.push_back(ParseTarget(targets[i], "target " + std::to_string(i)));
    }
}

// A frame's members with their readers, read in this order.
struct FrameMember {
    std::string_view key;
    void (*read)(const Json& value, ARFrame& frame);
    // A required member that is absent refuses the line; an optional one just has its reader
    // skipped.
    bool required = false;
};
// Serves both as the list of names a frame may have and as the dispatch table, so a new member
// needs one entry here to be accepted and read. The order also decides which error is reported
// when several members are bad: a bad time comes before a bad camera.
constexpr FrameMember kFrameMembers[] = {
    {"time", ReadTime, true}, {"capabilities", ReadCapabilities}, {"camera", ReadCamera},
    {"surface", ReadSurface}, {"lostSurfaces", ReadLostSurfaces}, {"points", ReadPoints},
    {"light", ReadLight},     {"targets", ReadTargets},
};

bool IsFrameMember(std::string_view key) {
    for (const auto& m : kFrameMembers) {
        if (m.key == key) {
            return true;
        }
    }
    return false;
}

}  // namespace

ARFrame ARRecordingReader::ParseFrame(const Json& line) {
    if (!line.is_object()) {
        V::Fail("the line is not a JSON object");
    }
    // Names are checked before any reader runs, so a misspelt optional member such as "camra"
    // refuses the line instead of passing for an absent camera.
    for (const auto& [key, value] : line.items()) {
        if (!IsFrameMember(key)) {
            V::FailUnknownMember("the frame", key);
        }
    }
    ARFrame f;
    for (const auto& m : kFrameMembers) {
        if (m.required) {
            m.read(V::Member(line, m.key, "the frame"), f);
        } else if (const Json* value = V::Optional(line, m.key)) {
            m.read(*value, f);
        }
    }
    return f;
}

ARRecordingReader::Result ARRecordingReader::Read(std::string_view text,
                                                  const std::string& source) {
    Result result;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    double lastTime = 0.0;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so the numbers in errors match the lines of the
        // text, starting at 1.
        ++number;
        // getline removes only the line feed, so text with CRLF line ends leaves a carriage return
        // here. Without this step an empty CRLF line would not count as blank and would be refused
        // as bad JSON.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        try {
            Json json;
            // Catches a parse failure only to put "not JSON: " before its message. The exception
            // Fail throws from this handler goes on to the outer catch, which adds the source and
            // line number.
            try {
                json = ParseJson(line, "the line");
            } catch (const PlatformError& e) {
                V::Fail(std::string("not JSON: ") + e.what());
            }
            ARFrame frame = ParseFrame(json);
            // Equal times are allowed. A refused line does not move lastTime, so after a kept time
            // 1 and a refused line at 5, a frame at 2 is still accepted.
            if (!result.frames.empty() && frame.time < lastTime) {
                V::Fail("the time " + std::to_string(frame.time) +
                        " is earlier than the line before");
            }
            lastTime = frame.time;
            result.frames.push_back(std::move(frame));
        } catch (const std::exception& e) {
            result.errors.push_back(source + " line " + std::to_string(number) + ": " + e.what());
        }
    }
    return result;
}

}  // namespace wf
