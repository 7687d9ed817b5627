#pragma once

#include <memory>
#include <string>

#include "ar/OrientationTracking.h"
#include "web/devices/AttachedFrameSystem.h"

namespace wf {

class CameraFeed;
class Engine;

// The AR engine of a browser without immersive-ar WebXR that has the phone's orientation
// (Safari on iPhones, Firefox on Android): OrientationTracking fed from the page's
// "deviceorientationabsolute" and "deviceorientation" events (web/js/orientation.js),
// over the live camera picture, which the host draws behind the scene as it does for the
// simulated engine.
//
// Threading and order: everything runs on the page's main thread. The page pushes every
// orientation event as it comes through wf_web_orientation (to the engine made last, one
// per page), so the next engine frame sees the newest reading. After every engine frame
// the engine measures the light from the camera picture when due, fits the scene camera
// to the screen, and the first time it tracks after a camera set-up says once per page
// (a toast in the traveller's language) that only turning is followed, not walking.
//
// Whether the browser gives the orientation at all the page knows only as events come
// (or do not): BrowserState says what it knows so far, and the host falls back to the
// simulated engine when the orientation is refused or missing.
class WebOrientationEngine : public OrientationTracking {
  public:
    // What the page knows of the orientation (the values of web/js/orientation.js).
    enum class BrowserState : int {
        Missing = 0,     // no DeviceOrientationEvent in this browser
        Waiting = 1,     // listening; nothing has come yet
        NeedsTouch = 2,  // the browser asks the user first, from a touch (iOS)
        Asking = 3,      // the question is open
        Live = 4,        // readings come
        None = 5,        // the browser says it has no orientation (or sent nothing)
        Refused = 6,     // the user refused motion and orientation
    };

    // The toast's text (the page translates it).
    static constexpr const char* kNotTrackedText =
        "The story follows how you turn the phone, not where you walk: stay where you are and "
        "it stays in its place.";

    // `cameraPicture` is the live camera the light is measured from; the host keeps it
    // alive while this engine lives.
    explicit WebOrientationEngine(const CameraFeed& cameraPicture);
    ~WebOrientationEngine() override;
    WebOrientationEngine(const WebOrientationEngine&) = delete;
    WebOrientationEngine& operator=(const WebOrientationEngine&) = delete;

    // Adds the engine's per-frame work to `engine`; providing it as the XREngine is the
    // host's choice.
    void Attach(Engine& engine);

    static BrowserState GetBrowserState();
    // The browser may still give readings: the engine can serve the story.
    static bool BrowserMayTrack();

    // The engine's state as JSON (tests and the console read it through
    // wf_web_orientation_state).
    std::string Describe() const;

    // Also lets a browser that asks the user first ask at the next touch.
    void SetupCamera(Camera* camera, const glm::vec3& position, const glm::quat& rotation,
                     float scale) override;

  private:
    const CameraFeed& cameraPicture_;
    AttachedFrameSystem frameSystem_;
    bool announced_ = false;
};

}  // namespace wf
