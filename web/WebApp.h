#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "platform/FramePacer.h"
#include "platform/Json.h"
#include "platform/Services.h"
#include "web/devices/WebXREngine.h"

namespace wf {

class Engine;

// How the page asked the app to run, from its address's query (tests use these).
struct WebOptions {
    // Frames run only when the page calls wf_web_step (a test steps time itself).
    bool manualSteps = false;
    // A fixed clock for the sun ("2021-03-05T10:00:00Z"); empty: the phone's clock.
    std::string clock;
    // "simulated", "webxr", "orientation" or "auto" (WebXR where the browser has immersive
    // AR, else the phone's orientation where the browser gives it and the camera).
    std::string ar = "auto";
    // A fixed engine screen size in pixels; zero: the canvas's pixel size.
    glm::ivec2 screen{0, 0};
};

// The app in a phone's browser: the device services of the web backends, the engine with
// the app's scenes, and the renderer drawing into the page's WebGL2 canvas. The page's
// animation frames drive it (or the test, with manual steps). One instance per page.
class WebApp {
  public:
    explicit WebApp(WebOptions options);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Makes the GL context and the device services. Returns false (after telling the page
    // why) when the canvas cannot draw.
    bool Start();
    // The rest of the start, a step a call: the renderer (its programs begun), the engine
    // and the app (asking for the start scene), building the start scene, the renderer's
    // programs checked, the first engine frame, drawing it, showing it, and the
    // accessibility mirror with the first frame told to the page. The page runs each step
    // in a task of its own and the browser has its main thread between them (touches,
    // paints), where one task for the whole start held it for a long moment on a slow
    // phone. Returns true while steps are left (false also when one failed); frames and
    // manual steps wait for the last.
    bool ContinueStart();
    bool Started() const { return startStep_ == StartStep::Done; }
    // Whether a step failed (after telling the page why): the app cannot run.
    bool StartFailed() const { return startStep_ == StartStep::Failed; }
    // Whether the engine is there (the page's calls other than frames may come).
    bool Ready() const;
    // One animation frame of the page: steps the engine by the real time since the last
    // one (unless steps are manual) and shows the frame.
    void AnimationFrame(double nowMilliseconds);
    // Runs `frames` frames of 1/30 s each and draws the last (manual steps).
    void Step(int frames);
    // How long the page may wait from `nowMilliseconds` before its next animation frame:
    // 0 while something runs, infinity while only an event can change anything (and
    // always with manual steps, or while an AR session's own frames drive the app).
    double WaitFrom(double nowMilliseconds) const;
    // Something came from outside (input, a device event, a resize): a frame is due now,
    // and the page's loop is told through `waker` (see SetWaker).
    void Wake() {
        pacer_.Wake();
        if (waker_) {
            waker_();
        }
    }
    // How the page's loop is woken, for what the app itself sees come (an AR session ending).
    void SetWaker(std::function<void()> waker) { waker_ = std::move(waker); }
    // Whether camera frames should wake the page: not while game time stands still (a
    // paused story holds its camera picture).
    bool FollowsCamera() const;

    // The page was hidden or shown again; while hidden, the page's timer ticks.
    void PageShown(bool shown);
    void BackgroundTick();
    // A lock-screen control (WebPhone::Action).
    void MediaAction(int action);

    // Pointer events of the page, in CSS pixels from the canvas's top left.
    void Pointer(int kind, int pointer, double x, double y);

    // The visible controls as JSON (see web/README in the tests), and the run scripts'
    // dumps by name.
    std::string Controls();
    std::string Dump(const std::string& request);

    // The page's address changed to `address` (see web/js/router.js): the app goes there
    // with its own controls.
    void GoTo(const std::string& address);

    Engine& GetEngine();

  private:
    // Makes the canvas's WebGL2 context current; false (after telling the page) without one.
    bool OpenCanvas();
    // The device services of the web backends, over the browser's storage.
    Services DeviceServices();
    // The AR engines this page may use, made before the app starts.
    void MakeAREngines();
    // The best AR engine that has not failed: WebXR, the phone's orientation, the drawn room.
    XREngine* PreferredAREngine();
    void ChooseAREngine();
    void XRFrame(const WebXREngine::Frame& frame);
    struct Parts;
    void StepEngine(double seconds);
    void StepFor(double seconds);
    void StartPhone();
    bool MakeRenderer();
    bool FinishRenderer();
    void StartEngine();
    void Present();
    // Present's parts: draws the frame if it changed (or the canvas's size did), and whether
    // it is to be shown; shows it on the canvas; mirrors its interface for screen readers.
    bool DrawChanged();
    void Show();
    void MirrorShown();
    glm::vec2 ToScreen(double cssX, double cssY) const;
    // Dump's two kinds: of the scene (its objects and the run scripts' reports) and of the
    // page (its layout's texts, frames, storage, gallery, sound, files and preferences);
    // nothing for a name of neither kind.
    std::optional<Json> DumpScene(const std::string& what, const std::string& argument);
    std::optional<Json> DumpPage(const std::string& what, const std::string& argument);
    Json TextsOnScreen() const;

    WebOptions options_;
    std::unique_ptr<Parts> parts_;
    FramePacer pacer_;
    std::function<void()> waker_;
    bool firstFrameShown_ = false;
    enum class StartStep {
        Renderer,
        App,
        Scene,
        Programs,
        FirstFrame,
        Draw,
        Show,
        Mirror,
        Done,
        Failed
    };
    StartStep startStep_ = StartStep::Renderer;
};

}  // namespace wf
