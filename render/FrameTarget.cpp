// The off-screen frame's framebuffers: made for a size, resolved, read back, presented.

#include "render/FrameTarget.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "platform/PlatformError.h"
#include "render/GlErrors.h"

namespace wf {

namespace {

// Leaves the framebuffer it checked bound; Ensure binds the default one again after its two
// checks.
void RequireComplete(GLuint framebuffer, const char* which) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        status != GL_FRAMEBUFFER_COMPLETE) {
        throw PlatformError(
            fmt::format("The renderer cannot draw: its {} framebuffer is "
                        "incomplete (status 0x{:04X})",
                        which, static_cast<unsigned>(status)));
    }
}

}  // namespace

// GL ignores the name 0 when deleting, so a target that was never made can be destroyed too.
FrameTarget::~FrameTarget() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteFramebuffers(1, &msaaFbo_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &msaaColor_);
    glDeleteRenderbuffers(1, &msaaDepth_);
}

// Returns true when the target was made anew and false when the present one already has this size.
// Only the size is compared: samples takes effect when the target is made.
bool FrameTarget::Ensure(glm::ivec2 size, int samples) {
    if (size == size_ && fbo_ != 0) {
        return false;
    }
    // Set only once the target is whole, so that a failed one is made again next time.
    size_ = glm::ivec2(0);
    // The names are generated once; for a later size Make gives the same renderbuffers new
    // storage.
    if (fbo_ == 0) {
        glGenFramebuffers(1, &fbo_);
        glGenFramebuffers(1, &msaaFbo_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &msaaColor_);
        glGenRenderbuffers(1, &msaaDepth_);
    }
    // Errors left over from earlier calls would otherwise be reported as a failure to make the
    // frame.
    ClearGlErrors();
    Make(size, samples);
    const std::string what = fmt::format("make a {}x{} frame", size.x, size.y);
    RequireNoGlError(what.c_str());
    RequireComplete(drawFbo_, "drawing");
    RequireComplete(fbo_, "reading");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    size_ = size;
    return true;
}

// Lays the target out in one of two ways. With samples, the scene is drawn into msaaFbo_ and later
// resolved into fbo_, which needs colour only. Without, fbo_ serves for both, and the depth buffer
// is attached to it instead.
void FrameTarget::Make(glm::ivec2 size, int samplesAsked) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 where the driver allows 4 gives 4; asking for 0 gives 0. samplesAsked is the
    // upper bound of the clamp, so it must not be negative.
    const GLsizei samples = std::clamp<GLint>(maxSamples, 0, samplesAsked);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
    // With 0 samples this makes an ordinary single-sampled buffer, which can sit beside color_ in
    // fbo_.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    // Attaching 0 removes a depth buffer left from an earlier making without samples. A
    // multisampled one beside the single-sampled color_ would make fbo_ incomplete.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              samples > 0 ? 0 : msaaDepth_);
    if (samples > 0) {
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  msaaColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  msaaDepth_);
    }
    drawFbo_ = samples > 0 ? msaaFbo_ : fbo_;
}

void FrameTarget::BindForScene() {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glViewport(0, 0, size_.x, size_.y);
}

// Ends the scene's part of the frame: the multisampled picture is resolved into fbo_, and the
// interface is then drawn over it without multisampling. Scene drawing that comes later in
// drawFbo_ is missing from fbo_ until the next resolve.
void FrameTarget::BindForInterface() {
    if (drawFbo_ != fbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_.x, size_.y);
}

#ifdef __EMSCRIPTEN__
bool FrameTarget::BindWindowForInterface(glm::ivec2 window) {
    // A canvas of the frame's size gets the scene resolved straight from the multisampled
    // buffer: a resolve costs next to nothing there, where copying a resolved frame over
    // took a third of the frame in Chromium's software GL. Only a canvas of the frame's
    // format (RGBA) takes it; the first one is checked, once, and any other gets the copy.
    if (window != size_ || drawFbo_ == fbo_ || !resolveIntoWindow_) {
        return false;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test clips blits as well, and a rectangle left from earlier drawing would cut
    // the picture.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    if (!resolveChecked_) {
        resolveChecked_ = true;
        // A failed check turns this path off for good: this call returns false, and later ones
        // return at the test above.
        resolveIntoWindow_ = glGetError() == GL_NO_ERROR;
        ClearGlErrors();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size_.x, size_.y);
    return resolveIntoWindow_;
}
#endif

void FrameTarget::Unbind() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads fbo_, so with multisampling the scene is in the picture only once BindForInterface has
// resolved it.
PicturePtr FrameTarget::Read() {
    auto picture = std::make_shared<Picture>();
    picture->name = "frame";
    picture->width = size_.x;
    picture->height = size_.y;
    picture->format = PixelFormat::RGBA32;
    picture->bytes.resize(static_cast<size_t>(size_.x) * static_cast<size_t>(size_.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL's rows run bottom up, as the picture's do.
    ClearGlErrors();
    glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, picture->bytes.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    RequireNoGlError("read the frame");
    // Blending can leave any alpha in the frame; every fourth byte is set to 255 so that the
    // picture is opaque.
    for (size_t i = 3; i < picture->bytes.size(); i += 4) {
        picture->bytes[i] = 255;
    }
    return picture;
}

// Fits the frame into the window with its proportions kept and returns the box it fills. A
// 1600x800 frame in a 1000x1000 window has scale min(0.625, 1.25) = 0.625, so it is shown at
// 1000x500 from (0, 250).
UiBox FrameTarget::Present(glm::ivec2 window) {
    const float scale = std::min(static_cast<float>(window.x) / static_cast<float>(size_.x),
                                 static_cast<float>(window.y) / static_cast<float>(size_.y));
    const glm::ivec2 shown = glm::ivec2(glm::round(glm::vec2(size_) * scale));
    const glm::ivec2 at = (window - shown) / 2;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, window.x, window.y);
    glClearColor(0.05f, 0.05f, 0.06f, 1.0f);
    // Colours the bars beside the frame; the scissor test, which would limit a clear too, is
    // already off.
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBlitFramebuffer(0, 0, size_.x, size_.y, at.x, at.y, at.x + shown.x, at.y + shown.y,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return {glm::vec2(at), glm::vec2(at + shown)};
}

// Stretches the frame over the whole viewport, given as x, y, width and height, without keeping
// its proportions or clearing around it. A viewport of (10, 20, 300, 200) returns the box from
// (10, 20) to (310, 220). Afterwards the default framebuffer is bound, not the one passed in.
UiBox FrameTarget::PresentInto(unsigned framebuffer, glm::ivec4 viewport) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBlitFramebuffer(0, 0, size_.x, size_.y, viewport.x, viewport.y, viewport.x + viewport.z,
                      viewport.y + viewport.w, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    return {glm::vec2(viewport.x, viewport.y),
            glm::vec2(viewport.x + viewport.z, viewport.y + viewport.w)};
}

}  // namespace wf
