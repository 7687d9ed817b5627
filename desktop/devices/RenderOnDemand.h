#pragma once

#include <memory>
#include <string>

#include "platform/FrameCapture.h"

namespace wf {

class Engine;
class GlRenderer;

// The frame capture of a headless host: it makes the headless renderer at the first
// capture (runs that never take a picture never pay for a GL context) and draws the engine
// as it stands at each capture. When the machine cannot draw, captures give null and
// Problem() says why.
class RenderOnDemand : public FrameCapture {
  public:
    RenderOnDemand();
    ~RenderOnDemand() override;

    // Becomes the engine's frame capture; call again for each new engine.
    void Attach(Engine& engine);
    // The renderer, made on first use; null when this machine cannot draw.
    GlRenderer* Renderer();
    const std::string& Problem() const { return problem_; }

    PicturePtr CaptureFrame() override;

  private:
    Engine* engine_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    std::string problem_;
    bool tried_ = false;
};

}  // namespace wf
