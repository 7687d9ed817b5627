// The renderer's frame: the stores collected, the lists built, the passes drawn in order.

#include "render/GlRenderer.h"

#include <GLES3/gl3.h>

#include "platform/CameraFeed.h"
#include "render/BackdropPass.h"
#include "render/GlErrors.h"
#include "render/InterfaceListBuilder.h"
#include "render/SceneListBuilder.h"

namespace wf {

namespace {

// WebGL's getError is a synchronous round trip to the browser's GPU process, which answers
// only once it has run every command before it: checked every frame, it held the page's
// main thread for the whole frame's drawing. There each frame's errors go to the browser's
// console (WebGL reports them itself), and only making the target and reading a frame back
// check them here.
#ifdef __EMSCRIPTEN__
constexpr bool kCheckEveryFrame = false;
#else
constexpr bool kCheckEveryFrame = true;
#endif

}  // namespace

std::unique_ptr<GlContext> GlRenderer::MadeCurrent(std::unique_ptr<GlContext> context) {
    if (context) {
        context->MakeCurrent();
    }
    return context;
}

GlRenderer::GlRenderer(std::unique_ptr<GlContext> context, ProgramCheck check)
    : context_(MadeCurrent(std::move(context))),
      fonts_(std::make_unique<FontLibrary>()),
      quads_(programs_, state_),
      shadowPass_(programs_, state_),
      scenePass_(programs_, state_),
      interfacePass_(*fonts_, quads_, textures_) {
    if (check == ProgramCheck::Now) {
        programs_.Finish();
    }
}

GlRenderer::~GlRenderer() {
    Detach();
    // The parts free their GL objects in the context they were made in.
    if (context_) {
        context_->MakeCurrent();
    }
}

void GlRenderer::Attach(Engine& engine, bool everyFrame) {
    Detach();
    engine_ = &engine;
    previousCapture_ = engine.GetServices().frameCapture;
    engine.GetServices().frameCapture = this;
    if (everyFrame) {
        engine.SetFrameSink(this);
    }
    everyFrame_ = everyFrame;
}

void GlRenderer::Detach() {
    if (engine_ != nullptr) {
        if (engine_->GetServices().frameCapture == this) {
            engine_->GetServices().frameCapture = previousCapture_;
        }
        engine_->SetFrameSink(nullptr);
        engine_ = nullptr;
    }
    everyFrame_ = false;
    photo_.Forget();
}

PhotoPass::Scene GlRenderer::SceneState(const Engine& engine) const {
    PhotoPass::Scene scene;
    scene.engine = &engine;
    scene.frame = engine.GetTime().frameCount;
    scene.size = target_.Size();
    scene.bare = bare_;
    scene.transparentBackdrop = transparentBackdrop_;
    scene.cameraFeed = cameraFeed_;
    scene.camera = sceneList_.camera;
    scene.shown = &sceneList_.shown;
    return scene;
}

PicturePtr GlRenderer::CaptureFrame() {
    if (engine_ == nullptr) {
        return nullptr;
    }
    Render(*engine_);
    PicturePtr picture = ReadFrame();
    // A photo leaves the scene in the frame: the frame drawn at the end of this engine
    // frame only lays the interface over it, instead of drawing the scene a second time.
    // A multisampled frame keeps the scene alone whatever the interface drew; a plain one
    // only when it drew nothing.
    if (everyFrame_ && (target_.Multisampled() || interfaceDraws_ == 0)) {
        photo_.Keep(SceneState(*engine_));
    }
    return picture;
}

void GlRenderer::DrawScene() {
    glClearColor(0.0f, 0.0f, 0.0f, transparentBackdrop_ ? 0.0f : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!transparentBackdrop_) {
        const PicturePtr picture = cameraFeed_ != nullptr ? cameraFeed_->CurrentPicture() : nullptr;
        const BackdropPass::Plan backdrop =
            BackdropPass::PlanFor(picture, target_.Size(), textures_);
        BackdropPass::Draw(backdrop, target_.Size(), quads_, textures_);
    }
    // The ground's shadows go under the models, over the backdrop.
    shadowPass_.Draw(sceneList_, bare_);
    scenePass_.Draw(sceneList_, meshes_, textures_, bare_);
}

void GlRenderer::Render(Engine& engine) {
    if (context_) {
        context_->MakeCurrent();
    }
    programs_.Finish();
    const glm::vec2 screen = glm::max(engine.Touches().screenSize, glm::vec2(1.0f));
    const glm::ivec2 size(glm::round(screen));
    if (target_.Ensure(size, samples_)) {
        programs_.SetScreen(size);
    }
    if (kCheckEveryFrame) {
        ClearGlErrors();
    }
    meshes_.Collect();
    textures_.Collect();
    layout_.Compute(engine, glm::vec2(size));
    SceneListBuilder::Build(engine, meshes_, textures_, sceneList_);
    cameraFeed_ = transparentBackdrop_ ? nullptr : engine.FindService<CameraFeed>();

    target_.BindForScene();
    // Others (a host, a browser's session) may have changed GL since the last frame.
    state_.Reset();
    quads_.BeginFrame(size, bare_);
    // The frame after a photo of the scene alone, in the same engine frame, showing the
    // same objects: the scene is in the frame already, as the photo has it.
    if (!photo_.TakeIfSame(SceneState(engine))) {
        DrawScene();
    }
    InterfaceListBuilder::Build(layout_, textures_, interfaceList_);
    interfaceInFrame_ = false;
    if (interfaceAtPresent_) {
        target_.Unbind();
    } else {
        target_.BindForInterface();
        DrawInterface();
        target_.Unbind();
        interfaceInFrame_ = true;
    }
    if (kCheckEveryFrame) {
        RequireNoGlError("draw the frame");
    }
}

void GlRenderer::DrawInterface() {
    interfaceDraws_ = interfacePass_.Draw(interfaceList_);
}

void GlRenderer::CompleteFrame() {
    if (interfaceInFrame_) {
        return;
    }
    // The interface left for the frame's first use: the host may have changed GL since.
    state_.Reset();
    target_.BindForInterface();
    DrawInterface();
    target_.Unbind();
    interfaceInFrame_ = true;
}

PicturePtr GlRenderer::ReadFrame() {
    if (!target_.Made()) {
        return nullptr;
    }
    if (context_) {
        context_->MakeCurrent();
    }
    CompleteFrame();
    return target_.Read();
}

UiBox GlRenderer::Present(glm::ivec2 window) {
    if (!target_.Made() || window.x <= 0 || window.y <= 0) {
        return {};
    }
#ifdef __EMSCRIPTEN__
    // The interface laid straight onto the scene resolved into the canvas: the frame is
    // never copied.
    if (!interfaceInFrame_ && target_.BindWindowForInterface(window)) {
        state_.Reset();
        DrawInterface();
        target_.Unbind();
        return {glm::vec2(0.0f), glm::vec2(target_.Size())};
    }
#endif
    CompleteFrame();
    return target_.Present(window);
}

void GlRenderer::PresentInto(unsigned framebuffer, glm::ivec4 viewport) {
    if (!target_.Made() || viewport.z <= 0 || viewport.w <= 0) {
        return;
    }
    CompleteFrame();
    target_.PresentInto(framebuffer, viewport);
}

}  // namespace wf
