#pragma once

// The off-screen frame the renderer draws into, of the engine's screen size: a
// multisampled buffer (fewer samples where the driver has fewer) for the backdrop and the
// scene, resolved into a plain one on which the interface is drawn single-sampled (its
// quads and glyphs smooth their own edges, and a 4x fill of the whole screen was most of
// a software rasteriser's frame), or the plain one alone without multisampling. Reads the
// frame back and copies it into a window's or a session's framebuffer. Owns the
// framebuffers.

#include <glm/glm.hpp>

#include "platform/Picture.h"
#include "platform/UiLayout.h"

namespace wf {

class FrameTarget {
  public:
    FrameTarget() = default;
    ~FrameTarget();
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    // Makes the buffers for `size` with up to `samples` samples a pixel, unless they are
    // made already; returns whether it made them anew. Throws PlatformError when the
    // driver refuses, and tries again at the next call.
    bool Ensure(glm::ivec2 size, int samples);
    // Makes the buffers again at the next Ensure (a new number of samples).
    void Invalidate() { size_ = glm::ivec2(0); }
    bool Made() const { return fbo_ != 0; }
    glm::ivec2 Size() const { return size_; }

    bool Multisampled() const { return drawFbo_ != fbo_; }

    // Binds the buffer the backdrop and the scene are drawn into, over the whole frame.
    // It keeps the scene alone: the interface never goes into a multisampled one.
    void BindForScene();
    // Resolves the scene into the buffer that is read and binds that one for the
    // interface (without multisampling the scene is drawn there already).
    void BindForInterface();
#ifdef __EMSCRIPTEN__
    // Resolves the multisampled scene straight into the current default framebuffer of
    // `window` size and binds it for the interface, where the canvas is the frame's size
    // and format; returns false (and does nothing) where it is not.
    bool BindWindowForInterface(glm::ivec2 window);
#endif
    // Unbinds the frame's buffers.
    void Unbind();
    // The frame, RGBA32 with rows from the bottom up.
    PicturePtr Read();
    // Copies the frame into the current default framebuffer of `window` size,
    // letterboxed; returns the part of the window it covers.
    UiBox Present(glm::ivec2 window);
    // Copies the frame into `framebuffer` over `viewport` (x, y, width, height), stretched.
    UiBox PresentInto(unsigned framebuffer, glm::ivec4 viewport);

  private:
    void Make(glm::ivec2 size, int samples);

    glm::ivec2 size_{0, 0};
    unsigned msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    unsigned fbo_ = 0, color_ = 0;
    unsigned drawFbo_ = 0;  // msaaFbo_, or fbo_ without multisampling
#ifdef __EMSCRIPTEN__
    // Whether the multisampled scene is resolved straight into a canvas of its size, and
    // whether the canvas's format has been found to allow it.
    bool resolveIntoWindow_ = true, resolveChecked_ = false;
#endif
};

}  // namespace wf
