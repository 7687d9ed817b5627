#include "desktop/devices/GlHeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "render/GlRenderer.h"

namespace wf {

namespace {

bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) {
        return false;
    }
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) {
            return true;
        }
    }
    return false;
}

void SetProblem(std::string* problem, std::string text) {
    if (problem != nullptr) {
        *problem = std::move(text);
    }
}

}  // namespace

std::unique_ptr<GlHeadlessContext> GlHeadlessContext::Create(std::string* problem) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        SetProblem(problem, "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
        return nullptr;
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        SetProblem(problem, "EGL lacks eglGetPlatformDisplayEXT");
        return nullptr;
    }
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        SetProblem(problem, "EGL could not open the surfaceless display");
        return nullptr;
    }
    std::unique_ptr<GlHeadlessContext> result(new GlHeadlessContext());
    result->display_ = display;
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        SetProblem(problem, "EGL cannot bind the OpenGL ES API");
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        // Some drivers list no config without a surface type; a context without one works.
        config = EGL_NO_CONFIG_KHR;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        SetProblem(problem, "EGL could not create an OpenGL ES 3.0 context");
        return nullptr;
    }
    result->context_ = context;
    if (!result->MakeCurrent()) {
        SetProblem(problem, "EGL could not make the context current without a surface");
        return nullptr;
    }
    return result;
}

GlHeadlessContext::~GlHeadlessContext() {
    if (display_ != nullptr) {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != nullptr) {
            eglDestroyContext(display_, context_);
        }
        // The display stays initialised for the rest of the process: terminating it unloads
        // the driver, which a later context would load again, and leaves the driver's
        // remaining allocations unreachable.
    }
}

bool GlHeadlessContext::MakeCurrent() {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

std::unique_ptr<GlRenderer> MakeHeadlessRenderer(std::string* problem) {
    auto context = GlHeadlessContext::Create(problem);
    if (!context) {
        return nullptr;
    }
    auto renderer = std::make_unique<GlRenderer>(std::move(context));
    // Headless frames (tests and their goldens, run scripts, the demo's pictures, the
    // benchmarks) are drawn without multisampling: on Mesa's software rasteriser 4x costs
    // about 70% more per frame (bench/RenderBench.cpp: the story scene's frame 7 ms against
    // 12), and one sample a pixel gives the same picture on every driver, whose sample
    // patterns differ. Rounded corners and glyphs are smoothed by their shaders anyway.
    renderer->SetSamples(0);
    return renderer;
}

}  // namespace wf
