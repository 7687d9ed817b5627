/*
 * Puts off making the renderer until it is first asked for, then keeps the outcome for the
 * object's life.
 */
#include "desktop/devices/RenderOnDemand.h"

#include "desktop/devices/GlHeadlessContext.h"
#include "render/GlRenderer.h"

namespace wf {

RenderOnDemand::RenderOnDemand() = default;
RenderOnDemand::~RenderOnDemand() = default;

void RenderOnDemand::Attach(Engine& engine) {
    engine_ = &engine;
    engine.GetServices().frameCapture = this;
}

GlRenderer* RenderOnDemand::Renderer() {
    // Set before the attempt, so a failure is remembered too: later captures return null without
    // trying again.
    if (!tried_) {
        tried_ = true;
        try {
            renderer_ = MakeHeadlessRenderer(&problem_);
        } catch (const std::exception& e) {
            problem_ = e.what();
        }
    }
    return renderer_.get();
}

PicturePtr RenderOnDemand::CaptureFrame() {
    GlRenderer* renderer = Renderer();
    if (renderer == nullptr || engine_ == nullptr) {
        return nullptr;
    }
    renderer->Render(*engine_);
    return renderer->ReadFrame();
}

}  // namespace wf
