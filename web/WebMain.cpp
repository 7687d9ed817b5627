// The web page's entry: reads the page's options, starts the app and runs its frames in
// the browser's animation frames while something runs, sleeping otherwise. The page
// (web/page/loader.js) calls in through the wf_web_* functions below.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <emscripten/eventloop.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Engine.h"
#include "web/WebApp.h"

extern "C" {
// web/js/host.js
char* wf_js_host_query(const char* name);
void wf_js_host_listen();
void wf_js_host_follow_camera(int follow);
void wf_js_host_next_task();
}

namespace {

std::unique_ptr<wf::WebApp> app;
std::string reply;

// Whether the page's calls may reach the app: from the start's step that makes the engine on.
bool Ready() {
    return app && app->Ready();
}

std::string Query(const char* name) {
    char* value = wf_js_host_query(name);
    std::string text = value != nullptr ? value : "";
    std::free(value);
    return text;
}

wf::WebOptions ReadOptions() {
    wf::WebOptions options;
    options.manualSteps = Query("step") == "manual";
    options.clock = Query("clock");
    if (const std::string ar = Query("ar"); !ar.empty()) {
        options.ar = ar;
    }
    const std::string screen = Query("screen");
    int w = 0;
    int h = 0;
    if (std::sscanf(screen.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 &&
        h <= 8192) {
        options.screen = {w, h};
    }
    return options;
}

// The page's loop: an animation frame while something runs; otherwise a timer to the
// next thing that comes due, or nothing at all until an event wakes it (WakeLoop).
bool frameAsked = false;
long timer = 0;  // 0: none set

EM_BOOL OnAnimationFrame(double now, void*);

void AskFrame() {
    if (timer != 0) {
        emscripten_clear_timeout(timer);
        timer = 0;
    }
    if (!frameAsked) {
        frameAsked = true;
        emscripten_request_animation_frame(OnAnimationFrame, nullptr);
    }
}

void OnTimer(void*) {
    timer = 0;
    AskFrame();
}

void Schedule() {
    if (!app || !app->Started() || frameAsked) {
        return;
    }
    const double wait = app->WaitFrom(emscripten_get_now());
    // The page's own camera frames wake it only while the app follows them.
    wf_js_host_follow_camera(app->FollowsCamera() ? 1 : 0);
    if (wait <= 0.0) {
        AskFrame();
    } else if (std::isfinite(wait)) {
        if (timer != 0) {
            emscripten_clear_timeout(timer);
        }
        // Timers fire late rather than early; a whole millisecond more is never early.
        timer = emscripten_set_timeout(OnTimer, std::ceil(wait) + 1.0, nullptr);
    }
}

EM_BOOL OnAnimationFrame(double now, void*) {
    frameAsked = false;
    if (app && app->Started()) {
        app->AnimationFrame(now);
    }
    Schedule();
    return EM_FALSE;
}

// Something came from outside: a frame now, whatever the loop waited for.
void WakeLoop() {
    if (Ready()) {
        app->Wake();  // asks for the frame through its waker
    }
}

}  // namespace

extern "C" {

// The start's next step, in a task of its own (web/js/host.js posts it behind whatever the
// browser has queued); its last hands the loop the page's events and the first frame.
EMSCRIPTEN_KEEPALIVE void wf_web_continue_start() {
    if (!app || app->Started()) {
        return;
    }
    if (app->ContinueStart()) {
        wf_js_host_next_task();
        return;
    }
    if (app->StartFailed()) {
        app.reset();
        return;
    }
    wf_js_host_listen();
    AskFrame();
}

// Runs `frames` frames of 1/30 s (pages opened with ?step=manual).
EMSCRIPTEN_KEEPALIVE void wf_web_step(int frames) {
    if (app && app->Started()) {
        app->Step(frames);
        Schedule();
    }
}

// The next frame is drawn even if nothing in it changed: the bench's frames of a still
// scene, drawn as a desktop's frame is.
EMSCRIPTEN_KEEPALIVE void wf_web_redraw() {
    if (Ready()) {
        app->GetEngine().MarkPictureChanged();
    }
}

// A pointer event: kind 0 down, 1 move, 2 up, 3 cancel; CSS pixels from the canvas's top left.
EMSCRIPTEN_KEEPALIVE void wf_web_pointer(int kind, int pointer, double x, double y) {
    if (Ready()) {
        app->Pointer(kind, pointer, x, y);
        WakeLoop();
    }
}

// The page's address went to `address` ("story/LIS03"; the browser's Back or Forward, or
// the address the page was opened at).
EMSCRIPTEN_KEEPALIVE void wf_web_go(const char* address) {
    if (Ready() && address != nullptr) {
        app->GoTo(address);
        WakeLoop();
    }
}

// The page was hidden (1) or shown (0): screen off, another tab or app.
EMSCRIPTEN_KEEPALIVE void wf_web_page_hidden(int hidden) {
    if (Ready()) {
        app->PageShown(hidden == 0);
        WakeLoop();
    }
}

// The page's timer while it is hidden.
EMSCRIPTEN_KEEPALIVE void wf_web_background_tick() {
    if (Ready()) {
        app->BackgroundTick();
    }
}

// A lock-screen control: 0 play, 1 pause, 2 stop, 3 back 10 seconds.
EMSCRIPTEN_KEEPALIVE void wf_web_media_action(int action) {
    if (Ready()) {
        app->MediaAction(action);
        WakeLoop();
    }
}

// Something the page saw may change what the app shows (a resize, a key, a press of the
// accessibility mirror, a position, the phone turning, a camera frame): the loop runs a
// frame now.
EMSCRIPTEN_KEEPALIVE void wf_web_wake() {
    WakeLoop();
}

// The visible controls as JSON; valid until the next call of a wf_web_ function.
EMSCRIPTEN_KEEPALIVE const char* wf_web_controls() {
    reply = Ready() ? app->Controls() : "[]";
    return reply.c_str();
}

// A run-script dump ("scene", "cards Canvas/Stories/List", "ground", ...) as JSON.
EMSCRIPTEN_KEEPALIVE const char* wf_web_dump(const char* what) {
    reply = Ready() ? app->Dump(what != nullptr ? what : "") : "null";
    return reply.c_str();
}

}  // extern "C"

int main() {
    app = std::make_unique<wf::WebApp>(ReadOptions());
    app->SetWaker(AskFrame);
    if (!app->Start()) {
        app.reset();
        return 1;
    }
    wf_js_host_next_task();
    // The module stays alive after main returns: the page's loop drives it.
    emscripten_exit_with_live_runtime();
    return 0;
}
