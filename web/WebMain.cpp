// The web page's entry: reads the page's options, starts the app and hands its frames to
// the browser's animation frames. The page (web/page/loader.js) calls in through the
// wf_web_* functions below.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "web/WebApp.h"

extern "C" {
// web/js/host.js
char* wf_js_host_query(const char* name);
void wf_js_host_listen();
}

namespace {

std::unique_ptr<wf::WebApp> app;
std::string reply;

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

void Frame(double now) {
    if (app) {
        app->AnimationFrame(now);
    }
}

EM_BOOL OnAnimationFrame(double now, void*) {
    Frame(now);
    return EM_TRUE;
}

}  // namespace

extern "C" {

// Runs `frames` frames of 1/30 s (pages opened with ?step=manual).
EMSCRIPTEN_KEEPALIVE void wf_web_step(int frames) {
    if (app) {
        app->Step(frames);
    }
}

// A pointer event: kind 0 down, 1 move, 2 up, 3 cancel; CSS pixels from the canvas's top left.
EMSCRIPTEN_KEEPALIVE void wf_web_pointer(int kind, int pointer, double x, double y) {
    if (app) {
        app->Pointer(kind, pointer, x, y);
    }
}

// The page's address went to `address` ("story/LIS03"; the browser's Back or Forward, or
// the address the page was opened at).
EMSCRIPTEN_KEEPALIVE void wf_web_go(const char* address) {
    if (app && address != nullptr) {
        app->GoTo(address);
    }
}

// The page was hidden (1) or shown (0): screen off, another tab or app.
EMSCRIPTEN_KEEPALIVE void wf_web_page_hidden(int hidden) {
    if (app) {
        app->PageShown(hidden == 0);
    }
}

// The page's timer while it is hidden.
EMSCRIPTEN_KEEPALIVE void wf_web_background_tick() {
    if (app) {
        app->BackgroundTick();
    }
}

// A lock-screen control: 0 play, 1 pause, 2 stop, 3 back 10 seconds.
EMSCRIPTEN_KEEPALIVE void wf_web_media_action(int action) {
    if (app) {
        app->MediaAction(action);
    }
}

// The visible controls as JSON; valid until the next call of a wf_web_ function.
EMSCRIPTEN_KEEPALIVE const char* wf_web_controls() {
    reply = app ? app->Controls() : "[]";
    return reply.c_str();
}

// A run-script dump ("scene", "cards Canvas/Stories/List", "ground", ...) as JSON.
EMSCRIPTEN_KEEPALIVE const char* wf_web_dump(const char* what) {
    reply = app ? app->Dump(what != nullptr ? what : "") : "null";
    return reply.c_str();
}

}  // extern "C"

int main() {
    app = std::make_unique<wf::WebApp>(ReadOptions());
    if (!app->Start()) {
        app.reset();
        return 1;
    }
    wf_js_host_listen();
    emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
    // The module stays alive after main returns: the animation frames drive it.
    emscripten_exit_with_live_runtime();
    return 0;
}
