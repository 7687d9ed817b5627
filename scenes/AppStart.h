#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace wf {

class AddressBar;
class CameraFeed;
class ContentFetch;
class XREngine;

// What a host supplies to start the app: filled by the host, then passed to StartApp. Every
// member has its default, so a host names only what it has; a headless host has no renderer.
struct AppDefinition {
    // The platform's device services. The host owns them for as long as the app runs.
    Services services;
    // The content shipped with the app (its sentence files are installed into the cache
    // folder at each start); empty: nothing to install.
    std::string contentRoot;
    // Where the engine's log lines go; empty: they are only kept in the log.
    Log::Sink logSink;
    // What the preference store found wrong with its file, logged as an error; empty: nothing.
    std::string preferencesProblem;

    // The typed services the app's components look up; null: the host has none.
    XREngine* arEngine = nullptr;      // the story scene's AR engine
    CameraFeed* cameraFeed = nullptr;  // the picture behind the scene
    ContentFetch* contentFetch = nullptr;
    AddressBar* addressBar = nullptr;
    // What the AR backends hook to the new engine (a recording's replay, a browser session's
    // request, orientation tracking), run in order before the typed services are provided.
    std::vector<std::function<void(Engine&)>> attachAR;

    // Draws a frame of the engine; null: a headless host, which draws nothing.
    FrameSink* renderer = nullptr;
    // Hooks the renderer (or a headless host's frame capture) to the new engine, and takes
    // it off again before the engine goes.
    std::function<void(Engine&)> attachRenderer;
    std::function<void(Engine&)> detachRenderer;
};

// One start of the app: the engine made from a definition, with the app's scenes, and the
// renderer hooked up. Every host draws through DrawFrame, after it has stepped the engine.
class AppStart {
  public:
    explicit AppStart(AppDefinition definition);
    ~AppStart();
    AppStart(const AppStart&) = delete;
    AppStart& operator=(const AppStart&) = delete;

    Engine& GetEngine() { return *engine_; }
    // Draws the engine's picture through the renderer when it changed since it was last
    // drawn (a host stepping several frames per picture draws once), or always with
    // `force` (an AR session's layer is new every frame). Returns whether it drew; a
    // headless start never draws.
    bool DrawFrame(bool force = false);
    // How many frames were drawn since the start.
    uint64_t FramesDrawn() const { return framesDrawn_; }

  private:
    std::unique_ptr<Engine> engine_;
    FrameSink* renderer_ = nullptr;
    std::function<void(Engine&)> detachRenderer_;
    uint64_t drawnVersion_ = 0;
    uint64_t framesDrawn_ = 0;
};

// Starts the app, in this order: makes the engine with the services, sets the log sink,
// logs the preferences' problem, registers the scenes, installs the sentence files,
// attaches the AR backends and provides the typed services, and hooks up the renderer.
// No scene is loaded: the host loads the one it starts with.
std::unique_ptr<AppStart> StartApp(AppDefinition definition);

}  // namespace wf
