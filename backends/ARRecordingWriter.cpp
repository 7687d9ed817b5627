/*
 * Builds the JSON of a frame from small ToJson overloads and joins it into one compact line. The
 * member names, the enum numbers and the order of a quaternion's components must match what
 * ARRecordingReader accepts, since it refuses unknown names. Parts a frame does not have are left
 * out, which the reader takes as absent.
 */
#include "backends/ARRecordingWriter.h"

namespace wf {

namespace {

// The element type picks the ToJson overload. Starting from Json::array() makes an empty vector
// come out as [] and not as null, which the reader would refuse as a list.
template <typename T>
Json ListOf(const std::vector<T>& items) {
    Json list = Json::array();
    for (const auto& item : items) {
        list.push_back(ARRecordingWriter::ToJson(item));
    }
    return list;
}

}  // namespace

Json ARRecordingWriter::ToJson(const glm::vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

Json ARRecordingWriter::ToJson(const glm::vec2& v) {
    return Json::array({v.x, v.y});
}

Json ARRecordingWriter::ToJson(const glm::quat& q) {
    return Json::array({q.x, q.y, q.z, q.w});
}

Json ARRecordingWriter::ToJson(const XRCapabilities& c) {
    return {{"positionTracking", static_cast<int>(c.positionTracking)},
            {"surfaceEstimation", static_cast<int>(c.surfaceEstimation)},
            {"targetImageDetection", static_cast<int>(c.targetImageDetection)}};
}

Json ARRecordingWriter::ToJson(const XRDetectedImageTarget& t) {
    return {{"id", t.id},
            {"name", t.name},
            {"position", ToJson(t.position)},
            {"rotation", ToJson(t.rotation)},
            {"width", t.width},
            {"height", t.height},
            {"trackingState", static_cast<int>(t.trackingState)}};
}

// Normals and uvs are written even when the reader had computed them. Their counts must equal that
// of the vertices, or the line is refused when read back.
Json ARRecordingWriter::ToJson(const ARFrame::SurfaceRecord& s) {
    Json js = Json::object();
    js["id"] = s.id;
    js["type"] = static_cast<int>(s.type);
    js["rotation"] = ToJson(s.rotation);
    js["vertices"] = ListOf(s.vertices);
    js["triangles"] = s.triangles;
    js["normals"] = ListOf(s.normals);
    js["uvs"] = ListOf(s.uvs);
    return js;
}

std::string ARRecordingWriter::ToJsonLine(const ARFrame& f) {
    Json j = Json::object();
    j["time"] = f.time;
    if (f.capabilities) {
        j["capabilities"] = ToJson(*f.capabilities);
    }
    if (f.camera) {
        j["camera"] = {{"position", ToJson(f.camera->position)},
                       {"rotation", ToJson(f.camera->rotation)}};
    }
    // Null is written for a frame that says there is no surface now; leaving the member out would
    // mean that nothing changed.
    if (f.hasSurface) {
        j["surface"] = f.surface ? ToJson(*f.surface) : Json(nullptr);
    }
    // An empty list can be dropped here and below because an absent one reads back as empty.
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
        j["targets"] = ListOf(f.targets);
    }
    return ToCompactText(j);
}

}  // namespace wf
