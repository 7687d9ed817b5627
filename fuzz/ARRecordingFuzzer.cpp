// An AR recording (JSON Lines) as the simulated AR engine loads and replays it. Bad
// lines are refused one by one with an error naming the recording and the line; the
// good ones replay into finite poses, surfaces and points; and every line the engine
// keeps is written back by its own writer into a line that reads the same.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "backends/SimulatedAREngine.h"
#include "fuzz/FuzzCheck.h"
#include "platform/PlatformError.h"

using namespace wf;

namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The same tree, numbers equal up to float rounding: a rotation is normalised each time
// it is read, which may move its last bit.
bool Near(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return std::fabs(x - y) <= 1e-6 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    if (a.type() != b.type() || a.size() != b.size()) {
        return false;
    }
    if (a.is_object()) {
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            if (ia.key() != ib.key() || !Near(*ia, *ib)) {
                return false;
            }
        }
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (!Near(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    return a == b;
}

void RequireRoundTrip(const std::string& line) {
    Json json;
    try {
        json = ParseJson(line, "the line");
    } catch (const PlatformError&) {
        return;  // not JSON: the engine refuses the line
    }
    SimulatedAREngine::Frame frame;
    try {
        frame = SimulatedAREngine::ParseFrame(json);
    } catch (const PlatformError&) {
        return;
    }
    const std::string written = SimulatedAREngine::ToJsonLine(frame);
    SimulatedAREngine::Frame again;
    try {
        again = SimulatedAREngine::ParseFrame(Json::parse(written));
    } catch (const std::exception& e) {
        fuzz::Fault("a frame the engine wrote does not read back (" + std::string(e.what()) +
                    "): " + written);
    }
    const std::string rewritten = SimulatedAREngine::ToJsonLine(again);
    fuzz::Require(Near(Json::parse(written), Json::parse(rewritten)),
                  "a frame reads differently once written: " + written + " then " + rewritten);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::AsText(data, size));
    const std::string source = "fuzz.jsonl";

    SimulatedAREngine ar;
    for (const std::string& error : ar.LoadRecording(text, source)) {
        fuzz::Require(error.rfind(source + " line ", 0) == 0,
                      "a recording error does not name the recording and line: " + error);
    }
    // Replay in scene units, as the story scene's camera set-up starts it.
    ar.SetupCamera(nullptr, {0.5f, 1.0f, -2.0f}, glm::quat(0.9f, 0.1f, 0.3f, 0.0f), 2.0f);
    for (const double t : {0.25, 1.0, 3.0, 10.0, 100.0, 1e6}) {
        ar.AdvanceTo(t);
        const XRPose pose = ar.GetCameraPose();
        fuzz::Require(Finite(pose.position) && Finite(pose.rotation),
                      "a replayed camera pose is not finite");
        const XRSurface surface = ar.GetSurface(ar.GetActiveSurface());
        (void)surface;
        for (const XRWorldPoint& point : ar.GetWorldPoints()) {
            fuzz::Require(Finite(point.position), "a replayed feature point is not finite");
        }
        ar.GetDetectedTargets();
        ar.GetLightEstimate();
    }

    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        RequireRoundTrip(line);
    }
    return 0;
}
