/*
 * Builds an engine from a host's definition, wires it up and draws it on request. The constructor
 * sets the log sink before it logs the preferences' problem, and attaches the renderer last, to an
 * engine that has its scenes and services. DrawFrame compares the engine's picture version with
 * the one last drawn to skip unchanged pictures.
 */
#include "scenes/AppStart.h"

#include "ar/XREngine.h"
#include "backends/ContentInstaller.h"
#include "platform/AddressBar.h"
#include "platform/CameraFeed.h"
#include "platform/ContentFetch.h"
#include "scenes/AppScenes.h"

namespace wf {

namespace {
// T comes from the definition's field, so a service is provided under that declared type and not
// the host's own class.
template <typename T>
void ProvideIfGiven(Engine& engine, T* service) {
    if (service != nullptr) {
        engine.ProvideService<T>(service);
    }
}
}  // namespace

AppStart::AppStart(AppDefinition definition)
    : engine_(std::make_unique<Engine>(definition.services)),
      renderer_(definition.renderer),
      detachRenderer_(std::move(definition.detachRenderer)) {
    Engine& engine = *engine_;
    if (definition.logSink) {
        engine.GetLog().SetSink(std::move(definition.logSink));
    }
    if (!definition.preferencesProblem.empty()) {
        engine.GetLog().Error(definition.preferencesProblem);
    }
    RegisterAppScenes(engine);
    // The character manager reads its sentence files from the cache folder; the app ships
    // them and puts them there at each start, keeping newer ones.
    if (!definition.contentRoot.empty() && definition.services.files != nullptr) {
        engine.Guard([&] { InstallSentenceFiles(definition.contentRoot, engine.Files()); });
    }
    for (const auto& attach : definition.attachAR) {
        attach(engine);
    }
    ProvideIfGiven(engine, definition.arEngine);
    ProvideIfGiven(engine, definition.cameraFeed);
    ProvideIfGiven(engine, definition.contentFetch);
    ProvideIfGiven(engine, definition.addressBar);
    if (definition.attachRenderer) {
        definition.attachRenderer(engine);
    }
}

AppStart::~AppStart() {
    // The renderer lets go of the engine while it is whole.
    if (detachRenderer_) {
        detachRenderer_(*engine_);
    }
    // Freed here rather than with the members, so the engine goes while detachRenderer_ and what
    // it captured still exist.
    engine_.reset();
}

bool AppStart::DrawFrame(bool force) {
    if (renderer_ == nullptr) {
        return false;
    }
    Engine& engine = *engine_;
    // The count makes the first call draw even if the engine's version equals the initial 0 of
    // drawnVersion_.
    if (!force && framesDrawn_ > 0 && engine.PictureVersion() == drawnVersion_) {
        return false;
    }
    engine.Guard([&] { renderer_->OnFrame(engine); });
    // Read after OnFrame, so a version raised during drawing counts as drawn.
    drawnVersion_ = engine.PictureVersion();
    ++framesDrawn_;
    return true;
}

std::unique_ptr<AppStart> StartApp(AppDefinition definition) {
    return std::make_unique<AppStart>(std::move(definition));
}

}  // namespace wf
