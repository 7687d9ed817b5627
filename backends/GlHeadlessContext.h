#pragma once

#include <memory>
#include <string>

namespace wf {

// An OpenGL ES 3.0 context without a window or a display: EGL's surfaceless platform
// (Mesa's software rasteriser on a desktop). Drawing goes into framebuffer objects.
// Creating one fails on a machine without a usable EGL; Create() then returns null and
// fills `problem` with the reason, so callers can skip rendering rather than crash.
class GlHeadlessContext {
  public:
    static std::unique_ptr<GlHeadlessContext> Create(std::string* problem = nullptr);
    ~GlHeadlessContext();
    GlHeadlessContext(const GlHeadlessContext&) = delete;
    GlHeadlessContext& operator=(const GlHeadlessContext&) = delete;

    // Makes the context current on the calling thread.
    bool MakeCurrent();

  private:
    GlHeadlessContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace wf
