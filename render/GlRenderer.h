#pragma once

// The renderer the hosts hand to the engine: it draws what the engine holds with OpenGL
// ES 3.0 (WebGL2 on the web) in passes, each fed a draw list built on the CPU. It owns the
// GL context it was given, the fonts, and the parts it is made of:
//   FrameTarget                     the off-screen frame, read back and presented
//   RenderPrograms, PipelineState   the shader programs and the GL state a draw needs
//   MeshStore, TextureStore         the GPU copies of meshes and pictures, behind handles
//   BackdropPass                    the camera picture, or a plain gradient
//   SceneListBuilder, ScenePass     the scene's meshes and lines through the main camera
//   ShadowPass                      the models' soft shadows on the ground, under them
//   InterfaceListBuilder, InterfacePass (with its GlyphAtlas)  the interface over it
//   PhotoPass                       the scene a photo leaves in the frame
//   QuadPainter                     the flat quads the backdrop and the interface share

#include <memory>

#include <glm/glm.hpp>

#include "platform/Engine.h"
#include "platform/FrameCapture.h"
#include "platform/UiLayout.h"
#include "render/FontLibrary.h"
#include "render/FrameTarget.h"
#include "render/GlContext.h"
#include "render/InterfaceDrawList.h"
#include "render/InterfacePass.h"
#include "render/MeshStore.h"
#include "render/PhotoPass.h"
#include "render/PipelineState.h"
#include "render/QuadPainter.h"
#include "render/RenderPrograms.h"
#include "render/SceneDrawList.h"
#include "render/ScenePass.h"
#include "render/ShadowPass.h"
#include "render/TextureStore.h"

namespace wf {

class CameraFeed;

// Draws the camera picture (or a plain backdrop) behind the scene, the scene's meshes,
// primitives and lines lit by its directional light and ambient light through the main
// camera, and the interface over it (panels, images, labels with rich text, controls,
// dropdowns, scrolling lists), laid out on the engine's screen size. Frames go into an
// off-screen framebuffer of that size, from which they are read back (screenshots, tests)
// or shown in a window.
//
// As a frame sink it draws after every frame; as the engine's frame capture it draws the
// scene as it stands at the moment of the call, so objects hidden just before a capture
// are absent from the picture. All calls must come from the thread whose GL context is
// current.
class GlRenderer : public FrameSink, public FrameCapture {
  public:
    // When the programs' builds are checked: at once (a failed one throws here), or at
    // FinishPrograms or the first Render, so that a browser builds them on threads of its
    // own while the page does other things.
    enum class ProgramCheck { Now, Later };
    // A renderer for `context`, or without one for the GL ES 3.0 context current on this
    // thread (a window's, a canvas's). A headless one: MakeHeadlessRenderer.
    explicit GlRenderer(std::unique_ptr<GlContext> context = nullptr,
                        ProgramCheck check = ProgramCheck::Now);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Becomes the engine's frame capture and, with `everyFrame`, its frame sink. The
    // renderer must outlive the engine's use of it; Detach undoes both (the capture the
    // engine had before comes back).
    void Attach(Engine& engine, bool everyFrame);
    void Detach();

    // Waits for the programs' builds (ProgramCheck::Later); throws PlatformError naming
    // one that failed.
    void FinishPrograms() { programs_.Finish(); }
    // Draws the engine's current state into the off-screen frame.
    void Render(Engine& engine);
    // Leaves the interface of each frame to its first use (ReadFrame, Present,
    // PresentInto). On the web, Present then lays it straight onto the scene resolved into
    // a canvas of the frame's size, and the frame is never copied.
    void SetInterfaceAtPresent(bool atPresent) { interfaceAtPresent_ = atPresent; }
    // The last frame drawn, RGBA32 with rows from the bottom up.
    PicturePtr ReadFrame();
    // Copies the last frame into the current default framebuffer of `windowSize`,
    // letterboxed; returns the part of the window it covers (for mapping the mouse).
    UiBox Present(glm::ivec2 windowSize);

    // Copies the last frame into `framebuffer` (a GL name; 0 is the default one) over
    // `viewport` (x, y, width, height), stretched to fill it: a browser's AR session layer.
    void PresentInto(unsigned framebuffer, glm::ivec4 viewport);
    // Draws no backdrop and clears to transparent black, for a session whose camera picture
    // the browser composites behind the frame.
    void SetTransparentBackdrop(bool transparent) { transparentBackdrop_ = transparent; }
    // Draws every quad, glyph and mesh in its flat colour, without textures, rounding,
    // lighting or blending: the same draws with the least work per pixel, the baseline the
    // renderer's benchmark measures its frames against.
    void SetBareShading(bool bare) { bare_ = bare; }
    // Samples per pixel of the frame: 4 unless set (fewer where the driver has fewer); 0
    // draws without multisampling. Applies from the next frame.
    void SetSamples(int samples) {
        samples_ = samples;
        target_.Invalidate();
        photo_.Forget();  // the frame is made again, empty
    }

    // The layout of the last frame drawn: the host asks it which control a point hits.
    UiLayout& Layout() { return layout_; }
    FontLibrary& Fonts() { return *fonts_; }

    // FrameSink
    void OnFrame(Engine& engine) override { Render(engine); }
    // FrameCapture
    PicturePtr CaptureFrame() override;

  private:
    static std::unique_ptr<GlContext> MadeCurrent(std::unique_ptr<GlContext> context);
    // What the frame's scene depends on, for the photo pass.
    PhotoPass::Scene SceneState(const Engine& engine) const;
    // The backdrop and the scene, on a cleared frame.
    void DrawScene();
    // The frame's interface list, onto the framebuffer bound.
    void DrawInterface();
    // Draws the interface into the frame that is read, unless it is there already.
    void CompleteFrame();

    // Declared first: destroyed last, after every part that holds GL objects.
    std::unique_ptr<GlContext> context_;
    std::unique_ptr<FontLibrary> fonts_;
    Engine* engine_ = nullptr;
    FrameCapture* previousCapture_ = nullptr;
    UiLayout layout_;

    FrameTarget target_;
    RenderPrograms programs_;
    PipelineState state_;
    MeshStore meshes_;
    TextureStore textures_;
    QuadPainter quads_;
    ShadowPass shadowPass_;
    ScenePass scenePass_;
    InterfacePass interfacePass_;
    PhotoPass photo_;
    int samples_ = 4;

    // This frame's lists.
    SceneDrawList sceneList_;
    InterfaceDrawList interfaceList_;
    CameraFeed* cameraFeed_ = nullptr;
    // Draws the interface made in the frame being drawn.
    int interfaceDraws_ = 0;
    bool everyFrame_ = false;
    bool interfaceAtPresent_ = false;
    // Whether the frame that is read holds this frame's interface.
    bool interfaceInFrame_ = false;
    bool transparentBackdrop_ = false;
    bool bare_ = false;
};

}  // namespace wf
