#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "backends/FontLibrary.h"
#include "backends/GlContext.h"
#include "backends/TextLayoutCache.h"
#include "platform/Engine.h"
#include "platform/FrameCapture.h"
#include "platform/UiLayout.h"

namespace wf {

class Camera;
class CameraFeed;
class Mesh;
class Material;
struct Picture;

// Draws what the engine holds with OpenGL ES 3.0: the camera picture (or a plain backdrop)
// behind the scene, the scene's meshes, primitives and lines lit by its directional light
// and ambient light through the main camera, and the interface over it (panels, images,
// labels with rich text, controls, dropdowns, scrolling lists), laid out on the engine's
// screen size. Frames go into an off-screen framebuffer of that size, from which they are
// read back (screenshots, tests) or shown in a window.
//
// As a frame sink it draws after every frame; as the engine's frame capture it draws the
// scene as it stands at the moment of the call, so objects hidden just before a capture
// are absent from the picture. All calls must come from the thread whose GL context is
// current.
class GlRenderer : public FrameSink, public FrameCapture {
  public:
    // A renderer for `context`, or without one for the GL ES 3.0 context current on this
    // thread (a window's, a canvas's). A headless one: MakeHeadlessRenderer.
    explicit GlRenderer(std::unique_ptr<GlContext> context = nullptr);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Becomes the engine's frame capture and, with `everyFrame`, its frame sink. The
    // renderer must outlive the engine's use of it; Detach undoes both (the capture the
    // engine had before comes back).
    void Attach(Engine& engine, bool everyFrame);
    void Detach();

    // Draws the engine's current state into the off-screen frame.
    void Render(Engine& engine);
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
        size_ = glm::ivec2(0);
        kept_.valid = false;  // the frame is made again, empty
    }

    // The layout of the last frame drawn: the host asks it which control a point hits.
    UiLayout& Layout() { return layout_; }
    FontLibrary& Fonts() { return *fonts_; }

    // FrameSink
    void OnFrame(Engine& engine) override { Render(engine); }
    // FrameCapture
    PicturePtr CaptureFrame() override;

  private:
    struct GpuMesh;
    struct GpuTexture;
    struct GlyphSlot {
        glm::vec2 uvMin{0.0f};
        glm::vec2 uvMax{0.0f};
        int width = 0, height = 0, left = 0, top = 0;
    };
    struct DrawItem;

    void Init();
    void EnsureTarget(glm::ivec2 size);
    // The camera picture, or a plain backdrop without one.
    void DrawBackdrop(const PicturePtr& picture);
    // Camera::Main's camera, looked for outside the interface (where a long list holds
    // thousands of objects and no camera).
    static Camera* MainCamera(Engine& engine);
    // Finds what the scene draws this frame (sceneItems_), and the camera it is seen by.
    void CollectScene(Engine& engine);
    void CollectObject(SceneObject& object, std::vector<DrawItem>& items,
                       const glm::vec3& cameraPos);
    void DrawScene(Engine& engine);
    void DrawInterface(Engine& engine);
    // Whether anything a node draws may show: one wholly outside what its clip shows (a
    // card scrolled out of the list, an element off the screen) is neither shaped nor drawn.
    static bool Shows(const UiLayout::Node& node);
    // Whether the frame holds the scene of a photo taken in this engine frame that shows
    // what the scene shows now.
    bool KeptSceneFits(const Engine& engine) const;
    GpuMesh* MeshFor(const std::shared_ptr<Mesh>& mesh);
    unsigned TextureFor(const std::shared_ptr<const Picture>& picture);
    // The camera picture's texture: a new picture comes most frames the phone moves; it has
    // no mipmaps (a camera picture is shown at about its own size or larger, where they
    // give nothing, and making them costs every frame).
    unsigned CameraTextureFor(const PicturePtr& picture);
    // `opaqueTexture`: the texture has no transparent pixel (no blending is needed where
    // the quad is opaque and square too).
    void DrawQuad(const UiBox& box, const UiBox& clip, glm::vec4 color, float radius,
                  unsigned texture = 0, glm::vec2 uvMin = {0, 0}, glm::vec2 uvMax = {1, 1},
                  float angleDegrees = 0.0f, bool opaqueTexture = false);
    void DrawGradient(glm::vec4 top, glm::vec4 bottom);
    void DrawText(const std::string& text, bool rich, const UiBox& box, const UiBox& clip,
                  glm::vec4 color, float fontPixels, int align, float padding);
    const GlyphSlot& Glyph(FontLibrary::Style style, int size, unsigned glyph);
    void Scissor(const UiBox& clip);
    void Collect();

    std::unique_ptr<GlContext> context_;
    std::unique_ptr<FontLibrary> fonts_;
    Engine* engine_ = nullptr;
    FrameCapture* previousCapture_ = nullptr;
    UiLayout layout_;

    glm::ivec2 size_{0, 0};
    unsigned msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    unsigned fbo_ = 0, color_ = 0;
    unsigned drawFbo_ = 0;  // msaaFbo_, or fbo_ without multisampling
#ifdef __EMSCRIPTEN__
    // Whether Present resolves the multisampled frame straight into a canvas of its size,
    // and whether the canvas's format has been found to allow it.
    bool resolveIntoWindow_ = true, resolveChecked_ = false;
#endif
    int samples_ = 4;
    unsigned meshProgram_ = 0;
    // The interface's programs, one for each kind of quad, so that no pixel pays for a step
    // its quad has no use for (llvmpipe runs both sides of a branch); their uniforms are
    // found once.
    enum UiKind { kUiPlain, kUiPicture, kUiGlyphs, kUiRoundedPlain, kUiRoundedPicture, kUiKinds };
    struct UiProgram {
        unsigned id = 0;
        int screen = -1, tex = -1, rectMin = -1, rectMax = -1, radius = -1;
    };
    UiProgram ui_[kUiKinds];
    // Makes a kind's program current, with the frame's size set.
    const UiProgram& UseUi(UiKind kind);
    unsigned uiVao_ = 0, uiVbo_ = 0, lineVao_ = 0, lineVbo_ = 0;
    unsigned atlas_ = 0;
    int atlasSize_ = 2048;
    glm::ivec2 shelf_{0, 0};
    int shelfHeight_ = 0;

    std::unordered_map<const Mesh*, std::unique_ptr<GpuMesh>> meshes_;
    std::unordered_map<const Picture*, std::unique_ptr<GpuTexture>> textures_;
    std::unordered_map<uint64_t, GlyphSlot> glyphs_;
    unsigned cameraTexture_ = 0;
    std::weak_ptr<const Picture> cameraPicture_;

    // The vertices of the quad being drawn: the pixels it covers whole, and its rounded
    // corners and edges.
    std::vector<float> quadData_;
    std::vector<float> edgeData_;
    // The glyph quads of the label being drawn, and the labels' laid-out texts.
    std::vector<float> glyphData_;
    TextLayoutCache texts_;
    // The line ribbons of the frame being drawn: position xyz and colour rgba a vertex.
    std::vector<float> lineData_;
    // The scene of this frame: what it draws, the objects in the order found, the camera.
    std::vector<DrawItem> sceneItems_;
    std::vector<const SceneObject*> sceneShown_;
    Camera* sceneCamera_ = nullptr;
    CameraFeed* cameraFeed_ = nullptr;
    // Draws the interface made in the frame being drawn.
    int interfaceDraws_ = 0;
    // The scene a photo left in the frame, for the frame sink's frame that follows.
    struct KeptScene {
        bool valid = false;
        uint64_t frame = 0;
        glm::ivec2 size{0, 0};
        bool bare = false;
        bool transparentBackdrop = false;
        const CameraFeed* cameraFeed = nullptr;
        const Camera* camera = nullptr;
        std::vector<const SceneObject*> shown;
    };
    KeptScene kept_;
    bool everyFrame_ = false;
    // Where the frame went in the window at the last Present.
    UiBox presented_;
    bool transparentBackdrop_ = false;
    bool bare_ = false;
};

}  // namespace wf
