#pragma once

#include <memory>
#include <string>

#include "render/GlContext.h"

namespace wf {

// An OpenGL ES 3.0 context without a window or a display: EGL's surfaceless platform
// (Mesa's software rasteriser on a desktop). Drawing goes into framebuffer objects.
// Creating one fails on a machine without a usable EGL; Create() then returns null and
// fills `problem` with the reason, so callers can skip rendering rather than crash.
class GlHeadlessContext : public GlContext {
  public:
    static std::unique_ptr<GlHeadlessContext> Create(std::string* problem = nullptr);
    ~GlHeadlessContext() override;
    GlHeadlessContext(const GlHeadlessContext&) = delete;
    GlHeadlessContext& operator=(const GlHeadlessContext&) = delete;

    // Makes the context current on the calling thread.
    bool MakeCurrent() override;

  private:
    GlHeadlessContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
};

class GlRenderer;

// A renderer with a headless context of its own; null (with the reason in `problem`) when
// the machine cannot make one.
std::unique_ptr<GlRenderer> MakeHeadlessRenderer(std::string* problem = nullptr);

}  // namespace wf
