/*
 * Carries the page's orientation events into OrientationTracking and reports the outcome as JSON.
 * Events enter through the exported wf_web_orientation, which finds its engine through the
 * file-wide `current` pointer, and the frame callback added by Attach then runs Update. The
 * constructor claims that pointer and the destructor gives it up, so events reach one engine at a
 * time.
 */
#include "web/devices/WebOrientationEngine.h"

#include <emscripten.h>

#include "platform/Engine.h"
#include "platform/Json.h"

extern "C" {
// web/js/orientation.js
int wf_js_orientation_state();
// From now on the page pushes readings to wf_web_orientation (the newest one at once).
void wf_js_orientation_attach();
void wf_js_orientation_detach();
// A browser that asks the user first asks at the next touch.
void wf_js_orientation_request();
// web/js/host.js
void wf_js_host_notice(const char* kind, const char* text);
}

namespace wf {

namespace {

// The engine made last, or null. Destroying it does not hand the pointer back to an older engine
// that is still alive.
WebOrientationEngine* current = nullptr;

const char* StateName(WebOrientationEngine::BrowserState state) {
    switch (state) {
        case WebOrientationEngine::BrowserState::Missing:
            return "missing";
        case WebOrientationEngine::BrowserState::Waiting:
            return "waiting";
        case WebOrientationEngine::BrowserState::NeedsTouch:
            return "needs-touch";
        case WebOrientationEngine::BrowserState::Asking:
            return "asking";
        case WebOrientationEngine::BrowserState::Live:
            return "live";
        case WebOrientationEngine::BrowserState::None:
            return "none";
        case WebOrientationEngine::BrowserState::Refused:
            return "refused";
    }
    return "missing";
}

Json ToJson(const glm::vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

// Written x, y, z, w, whereas glm's four-number constructor takes w first.
Json ToJson(const glm::quat& q) {
    return Json::array({q.x, q.y, q.z, q.w});
}

}  // namespace

WebOrientationEngine::WebOrientationEngine(const CameraFeed& cameraPicture)
    : cameraPicture_(cameraPicture) {
    // Set before attaching: the page pushes its newest reading at once, and wf_web_orientation
    // drops readings while this is null.
    current = this;
    wf_js_orientation_attach();
}

WebOrientationEngine::~WebOrientationEngine() {
    // If engine B was made after A, destroying A must leave B current and the page attached.
    if (current == this) {
        current = nullptr;
        wf_js_orientation_detach();
    }
}

void WebOrientationEngine::Attach(Engine& engine) {
    frameSystem_.Attach(engine, [this](Engine& e) {
        if (e.FindService<XREngine>() != this) {
            return;  // another engine serves the story: no camera reads for nothing
        }
        Update(e.GetTime().realTime, e.Touches().screenSize, &cameraPicture_);
        // Nothing sets announced_ back to false, so losing and regaining tracking, or another
        // camera set-up, brings no second notice from this engine.
        if (Tracking() && !announced_) {
            announced_ = true;
            wf_js_host_notice("tracking", kNotTrackedText);
        }
    });
}

void WebOrientationEngine::SetupCamera(Camera* camera, const glm::vec3& position,
                                       const glm::quat& rotation, float scale) {
    OrientationTracking::SetupCamera(camera, position, rotation, scale);
    wf_js_orientation_request();
}

WebOrientationEngine::BrowserState WebOrientationEngine::GetBrowserState() {
    const int state = wf_js_orientation_state();
    // Refused bounds the valid codes and so must stay the last enumerator: 6 is cast, while 7 or
    // -1 reads as Missing.
    if (state < 0 || state > static_cast<int>(BrowserState::Refused)) {
        return BrowserState::Missing;
    }
    return static_cast<BrowserState>(state);
}

// Waiting counts as able to track because events may still come; Missing, None and Refused do not.
bool WebOrientationEngine::BrowserMayTrack() {
    switch (GetBrowserState()) {
        case BrowserState::Waiting:
        case BrowserState::NeedsTouch:
        case BrowserState::Asking:
        case BrowserState::Live:
            return true;
        default:
            return false;
    }
}

std::string WebOrientationEngine::Describe() const {
    Json v = Json::object();
    v["state"] = StateName(GetBrowserState());
    v["tracking"] = Tracking();
    v["absolute"] = AbsoluteReadings();
    v["readings"] = Readings();
    v["refused"] = Refused();
    const XRPose camera = GetCameraPose();
    v["camera"] = {{"position", ToJson(camera.position)},
                   {"rotation", ToJson(camera.rotation)},
                   {"fieldOfView", FieldOfView()}};
    v["activeSurface"] = GetActiveSurface();
    const XRSurface ground = GetSurface(kGroundId);
    // The ground is reported as the mean of its vertices, so corners at x = -1, -1, 3 and 3 give x
    // = 1. The count test prevents a division by zero, and null tells "no ground" from a ground at
    // the origin.
    if (ground.mesh && ground.mesh->VertexCount() > 0) {
        glm::vec3 sum(0.0f);
        for (const glm::vec3& p : ground.mesh->Vertices()) {
            sum += p;
        }
        v["ground"] = ToJson(sum / static_cast<float>(ground.mesh->VertexCount()));
    } else {
        v["ground"] = nullptr;
    }
    const XRLightEstimate light = GetLightEstimate();
    v["light"] = {{"measured", LightMeasured()},
                  {"exposure", light.exposure},
                  {"colorTemperature", light.colorTemperature}};
    const glm::vec2 picture = PictureSize();
    v["picture"] = Json::array({picture.x, picture.y});
    v["announced"] = announced_;
    return v.dump();
}

}  // namespace wf

extern "C" {

// One orientation event: alpha, beta, gamma in degrees, whether alpha is measured from
// north, and the screen's orientation angle.
EMSCRIPTEN_KEEPALIVE void wf_web_orientation(double alpha, double beta, double gamma, int absolute,
                                             double screenAngle) {
    if (wf::current != nullptr) {
        wf::current->Feed({alpha, beta, gamma, absolute != 0, screenAngle});
    }
}

// The engine's state as JSON (tests, the console); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* wf_web_orientation_state() {
    // Static so that the returned pointer outlives the call. Without an engine the text is the
    // JSON literal null, so a caller can parse the reply either way.
    static std::string reply;
    reply = wf::current != nullptr ? wf::current->Describe() : "null";
    return reply.c_str();
}

}  // extern "C"
