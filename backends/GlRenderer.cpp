/*
 * Draws an engine's frame with OpenGL ES 3 into an offscreen target: a backdrop, the scene seen by
 * the main camera, then the interface. Render gathers the visible objects into sceneItems_ and
 * lineData_, draws them, and resolves the multisampled buffer into fbo_, from which the frame is
 * read back or presented. GPU copies of meshes and pictures are cached by address beside weak
 * pointers, and Collect drops those whose source is gone. CaptureFrame may mark the scene as kept,
 * so that the next Render of the same engine frame adds just the interface. GL calls need a
 * current context throughout.
 */
#include "backends/GlRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "backends/TextLayout.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/CameraFeed.h"
#include "platform/Dropdown.h"
#include "platform/ImageWidget.h"
#include "platform/Light.h"
#include "platform/LineRenderer.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/MeshHolder.h"
#include "platform/MeshRenderer.h"
#include "platform/Picture.h"
#include "platform/Rotation.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"

namespace wf {

namespace {

// Interface colours for controls that carry no picture of their own.
constexpr glm::vec4 kButtonColor{0.13f, 0.45f, 0.85f, 1.0f};
constexpr glm::vec4 kDropdownColor{0.15f, 0.18f, 0.24f, 0.96f};
constexpr glm::vec4 kEntryColor{0.10f, 0.12f, 0.16f, 0.98f};
// The two ends of the gradient that stands in when there is no usable camera picture.
constexpr glm::vec4 kBackdropTop{0.17f, 0.19f, 0.23f, 1.0f};
constexpr glm::vec4 kBackdropBottom{0.31f, 0.32f, 0.33f, 1.0f};
// Shares of the ambient colour and of the sun in a surface's colour: at the default
// intensities of 1 a surface facing the sun is at its full colour, and one facing away is
// still readable, not black.
constexpr float kAmbientShare = 0.35f;
constexpr float kSunShare = 0.65f;

// The attribute locations are fixed because Init and MeshFor set up vertex arrays by number. Line
// vertices bring their own colour; meshes have no colour array and take the constant white that
// DrawScene sets before the draw.
const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// In lit mode a face seen from behind has its normal turned round, so both sides are shaded. With
// uAmbient at 0.35 and uLightColor at 0.65, a surface tilted 60 degrees from the light gets 0.35 +
// 0.65 * 0.5 = 0.675 of its colour. The sum is capped at 1 on output, so strong lights saturate.
const char* kMeshFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uMode;  // 0 lit, 1 unlit, 2 unlit premultiplied
out vec4 fragColor;
void main() {
    vec4 c = uColor * vColor;
    if (uMode == 0) {
        vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
        float d = max(dot(n, uToLight), 0.0);
        c.rgb *= uAmbient + uLightColor * d;
    }
    if (uMode == 2) {
        c.rgb *= c.a;
    }
    fragColor = vec4(min(c.rgb, vec3(1.0)), c.a);
}
)";

// Positions are frame pixels with the origin at the bottom left. On a screen 1080 wide, x = 270
// becomes 270 / 1080 * 2 - 1 = -0.5 in clip space.
const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The interface's fragment shader, built once per kind of quad (GlRenderer::UiKind) by
// the definitions put before it. Rounded corners work in window pixels and glyphs in atlas
// texels: at half precision (phone GPUs run mediump as 16-bit floats) both are off by a
// pixel or more, so highp.
const char* kUiFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec2 uRectMin;
uniform vec2 uRectMax;
uniform float uRadius;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
#if defined(PICTURE)
    c *= texture(uTex, vUv);
#elif defined(GLYPHS)
    c.a *= texture(uTex, vUv).r;
#endif
#if defined(ROUNDED)
    vec2 center = (uRectMin + uRectMax) * 0.5;
    vec2 halfSize = (uRectMax - uRectMin) * 0.5;
    vec2 q = abs(gl_FragCoord.xy - center) - halfSize + uRadius;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
#endif
    fragColor = c;
}
)";

// Returns a shader the caller must delete. On failure the shader is deleted first and the driver's
// log, cut to what fits the buffer, goes into the exception.
GLuint Compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw PlatformError(std::string("A renderer shader does not compile: ") + log);
    }
    return shader;
}

GLuint Link(const char* vertex, const char* fragment) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting attached shaders only marks them: GL keeps them until the program itself is
    // deleted, so nothing else has to track them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw PlatformError(std::string("A renderer program does not link: ") + log);
    }
    return program;
}

// Gives -1 for a uniform the program does not use, and GL silently ignores values set at -1. Init
// relies on this, as it asks every interface program for the same names although the plain one has
// no texture or radius.
GLint Loc(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

// The colour of black-body light at a temperature in kelvin (a curve fit good from
// 1000 K to 40000 K), as the tint a light's colour temperature gives it.
glm::vec3 KelvinToRgb(float kelvin) {
    // The fit works in hundreds of kelvin. At 6600 K, t is 66 and all three channels reach 255,
    // which is white; at 1000 K, t is 10, giving full red, about 68 of green and no blue. Blue is
    // fixed at 0 up to t = 19, which also keeps the logarithm of t - 10 away from zero.
    const double t = std::clamp(static_cast<double>(kelvin), 1000.0, 40000.0) / 100.0;
    double r = t <= 66 ? 255 : 329.698727446 * std::pow(t - 60, -0.1332047592);
    double g = t <= 66 ? 99.4708025861 * std::log(t) - 161.1195681661
                       : 288.1221695283 * std::pow(t - 60, -0.0755148492);
    double b = t >= 66 ? 255 : (t <= 19 ? 0 : 138.5177312231 * std::log(t - 10) - 305.0447927307);
    // The curves overshoot slightly, for example green at t = 66, so each channel is limited
    // before it is scaled to 0..1.
    auto c = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 255.0) / 255.0); };
    return {c(r), c(g), c(b)};
}

// Decides a material's shading mode, its blending and its place in the drawing order. Occlusion
// writes depth without colour.
enum class ShaderKind { Lit, Unlit, Transparent, Premultiplied, Occlusion };

// Shader names are matched exactly, and a missing material or an unknown name falls back to Lit.
ShaderKind KindOf(const Material* material) {
    if (material == nullptr)
        return ShaderKind::Lit;
    const std::string& name = material->GetShader().Name();
    if (name == "Unlit/Color")
        return ShaderKind::Unlit;
    if (name == "Unlit/Transparent")
        return ShaderKind::Transparent;
    if (name == "Particles/Alpha Blended Premultiply")
        return ShaderKind::Premultiplied;
    if (name == "AR/Occlusion")
        return ShaderKind::Occlusion;
    return ShaderKind::Lit;
}

// Blended kinds are drawn last, sorted far to near, and leave the depth buffer unwritten.
bool Blended(ShaderKind k) {
    return k == ShaderKind::Transparent || k == ShaderKind::Premultiplied;
}

}  // namespace

// The GPU copy of one mesh. The weak pointer keeps the cache from holding the mesh alive and lets
// MeshFor notice that an address has been reused. The destructor calls GL, so the context must be
// current wherever an entry is dropped.
struct GlRenderer::GpuMesh {
    std::weak_ptr<Mesh> mesh;
    // The mesh version last uploaded; 0 stands for nothing uploaded yet.
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    ~GpuMesh() {
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteVertexArrays(1, &vao);
    }
};

// The GPU copy of one picture. Unlike a mesh it has no version: changing the pixels of a picture
// already uploaded has no effect on screen, so new contents need a new Picture object.
struct GlRenderer::GpuTexture {
    std::weak_ptr<const Picture> picture;
    GLuint id = 0;
    ~GpuTexture() { glDeleteTextures(1, &id); }
};

// One thing to draw this frame: either a mesh or a range of lineData_, told apart by whether mesh
// is null. Lines leave model at identity because their vertices are already in world space. The
// mesh pointer refers into meshes_, so entries must not be dropped between collecting and drawing.
struct GlRenderer::DrawItem {
    ShaderKind kind = ShaderKind::Lit;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    GpuMesh* mesh = nullptr;
    const SceneObject* object = nullptr;
    // Lines: a triangle list of (position, colour) built this frame.
    size_t lineFirst = 0;
    // Counted in vertices of seven floats, as lineFirst is.
    size_t lineCount = 0;
    // Distance from the camera, used to sort blended items.
    float distance = 0.0f;
};

GlRenderer::GlRenderer(std::unique_ptr<GlContext> context)
    : context_(std::move(context)), fonts_(std::make_unique<FontLibrary>()) {
    // Without a context of its own the renderer draws with whatever context the host has made
    // current, which must then be the case before construction too, since Init creates GL objects.
    if (context_) {
        context_->MakeCurrent();
    }
    Init();
}

GlRenderer::~GlRenderer() {
    // Detaching comes first because it still calls into the engine, which therefore has to be
    // alive at this point if the renderer is attached.
    Detach();
    if (context_) {
        context_->MakeCurrent();
    }
    // Emptied here rather than by the member destructors, so that the entries' GL deletes run
    // while the context is current.
    meshes_.clear();
    textures_.clear();
    glDeleteTextures(1, &cameraTexture_);
    glDeleteTextures(1, &atlas_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteBuffers(1, &lineVbo_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteProgram(meshProgram_);
    for (const UiProgram& program : ui_) {
        glDeleteProgram(program.id);
    }
    glDeleteFramebuffers(1, &fbo_);
    glDeleteFramebuffers(1, &msaaFbo_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &msaaColor_);
    glDeleteRenderbuffers(1, &msaaDepth_);
}

void GlRenderer::Init() {
    meshProgram_ = Link(kMeshVertex, kMeshFragment);
    // Indexed by UiKind, so the order must follow that enum: plain, picture, glyphs, rounded
    // plain, rounded picture.
    const char* uiDefinitions[kUiKinds] = {"", "#define PICTURE\n", "#define GLYPHS\n",
                                           "#define ROUNDED\n",
                                           "#define ROUNDED\n#define PICTURE\n"};
    for (int kind = 0; kind < kUiKinds; ++kind) {
        // GLSL requires the version line before anything else, so it is put in front of the
        // definitions and kUiFragment carries none itself.
        const std::string fragment =
            std::string("#version 300 es\n") + uiDefinitions[kind] + kUiFragment;
        UiProgram& program = ui_[kind];
        program.id = Link(kUiVertex, fragment.c_str());
        program.screen = Loc(program.id, "uScreen");
        program.tex = Loc(program.id, "uTex");
        program.rectMin = Loc(program.id, "uRectMin");
        program.rectMax = Loc(program.id, "uRectMax");
        program.radius = Loc(program.id, "uRadius");
        // Uniforms are set on the program in use. The sampler's unit is stored in the program, so
        // choosing unit 0 once is enough for all later draws.
        glUseProgram(program.id);
        glUniform1i(program.tex, 0);
    }

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // An interface vertex is eight floats: x, y, u, v and four of colour, starting at offsets 0, 2
    // and 4. AppendRect, DrawQuad, DrawText and DrawGradient write this layout, and the vertex
    // counts divide by 8.
    const GLsizei uiStride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride,
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride,
                          reinterpret_cast<void*>(4 * sizeof(float)));

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    // A line vertex is seven floats, three of position and four of colour; CollectObject writes
    // them and its divisions by 7 depend on this.
    const GLsizei lineStride = 7 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, lineStride, nullptr);
    // Lines have no normals. With the array off, the attribute takes this constant vertical, so a
    // line with a lit material is shaded by it and not by the direction of its ribbon.
    glDisableVertexAttribArray(1);
    glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, lineStride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // The atlas starts at zero coverage, so linear filtering at a glyph's border blends with
    // nothing instead of undefined texels.
    std::vector<uint8_t> zero(static_cast<size_t>(atlasSize_) * static_cast<size_t>(atlasSize_), 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasSize_, atlasSize_, 0, GL_RED, GL_UNSIGNED_BYTE,
                 zero.data());
    // GL's default minifying filter expects mipmaps; as the atlas has one level, the texture would
    // be incomplete without this setting.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Makes this renderer the engine's frame capture and, with everyFrame, its frame sink as well. The
// engine is held by plain pointer, so Detach must run before the engine goes away.
void GlRenderer::Attach(Engine& engine, bool everyFrame) {
    // Leaving the earlier engine first puts its capture service back before previousCapture_ is
    // overwritten.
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
        // The earlier capture is restored only if this renderer is still the installed one; a
        // service that replaced it in the meantime stays.
        if (engine_->GetServices().frameCapture == this) {
            engine_->GetServices().frameCapture = previousCapture_;
        }
        engine_->SetFrameSink(nullptr);
        engine_ = nullptr;
    }
    everyFrame_ = false;
    // A kept scene belongs to the engine just left and must not be laid under another one's
    // interface.
    kept_.valid = false;
}

// Renders the attached engine's frame now and returns its pixels, or null when not attached.
PicturePtr GlRenderer::CaptureFrame() {
    if (engine_ == nullptr) {
        return nullptr;
    }
    Render(*engine_);
    PicturePtr picture = ReadFrame();
    // A photo of the scene alone leaves the scene in the frame: the frame drawn at the end
    // of this engine frame only lays the interface over it, instead of drawing the scene
    // a second time.
    if (everyFrame_ && interfaceDraws_ == 0) {
        // This records what the scene's pixels depended on, for KeptSceneFits to compare. It is
        // done just when no interface was drawn, because interface pixels are already mixed into
        // the frame and a second pass would lay see-through panels over themselves.
        kept_.valid = true;
        kept_.frame = engine_->GetTime().frameCount;
        kept_.size = size_;
        kept_.bare = bare_;
        kept_.transparentBackdrop = transparentBackdrop_;
        kept_.cameraFeed = cameraFeed_;
        kept_.camera = sceneCamera_;
        kept_.shown = sceneShown_;
    }
    return picture;
}

// Tells whether the frame buffer already holds the scene that Render is about to draw. It compares
// against size_, cameraFeed_, sceneCamera_ and sceneShown_, so EnsureTarget and CollectScene must
// have run for the current frame. Objects are compared by identity and order, not by position or
// colour: one that moves between the photo and the end of the same engine frame stays where the
// photo showed it.
bool GlRenderer::KeptSceneFits(const Engine& engine) const {
    if (!kept_.valid || &engine != engine_ || kept_.frame != engine.GetTime().frameCount ||
        kept_.size != size_ || kept_.bare != bare_ ||
        kept_.transparentBackdrop != transparentBackdrop_ || kept_.cameraFeed != cameraFeed_ ||
        kept_.camera != sceneCamera_) {
        return false;
    }
    return kept_.shown == sceneShown_;
}

namespace {

// Drops what earlier calls left in GL's error flags, so that a check sees only its own.
void ClearGlErrors() {
    // The loop is bounded because a lost or missing context may go on reporting errors without
    // end.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Throws when GL recorded an error since the last ClearGlErrors: a frame drawn with errors
// is not the frame the scene describes (all black where the driver refused every draw).
void RequireNoGlError(const char* what) {
    // The error flag is read once and the rest cleared before throwing, so a later check does not
    // report this failure again.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        ClearGlErrors();
        throw PlatformError(fmt::format("The renderer could not {}: GL error 0x{:04X}", what,
                                        static_cast<unsigned>(error)));
    }
}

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

// Leaves the framebuffer bound; EnsureTarget unbinds it after its last check.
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

// Makes the buffers for a frame of this size, or does nothing when they exist already. Render
// passes at least 1 by 1, so the size of zero set below can never match and a failed attempt is
// repeated.
void GlRenderer::EnsureTarget(glm::ivec2 size) {
    if (size == size_ && fbo_ != 0) {
        return;
    }
    // Set only once the target is whole, so that a failed one is made again next time.
    size_ = glm::ivec2(0);
    // The GL names are made once and kept for the renderer's life; a change of size only gives
    // them new storage.
    if (fbo_ == 0) {
        glGenFramebuffers(1, &fbo_);
        glGenFramebuffers(1, &msaaFbo_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &msaaColor_);
        glGenRenderbuffers(1, &msaaDepth_);
    }
    ClearGlErrors();
    // Drawing goes into a multisampled buffer (fewer samples where the driver has fewer),
    // resolved into a plain one to read; without multisampling, into the plain one itself.
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Example: if samples_ is 8 and the driver offers 4, 4 are used; if it offers 0, the result is
    // 0 and the plain path is taken.
    const GLsizei samples = std::clamp<GLint>(maxSamples, 0, samples_);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
    // This one depth buffer serves both paths. With zero samples it is an ordinary buffer and goes
    // to fbo_ below; otherwise it belongs to msaaFbo_.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    // Attaching 0 removes a depth buffer. With multisampling fbo_ receives just resolved colour,
    // and a multisampled depth buffer beside its single-sample colour would make it incomplete.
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
    // Render and Present later compare drawFbo_ with fbo_ to learn whether there is anything to
    // resolve.
    drawFbo_ = samples > 0 ? msaaFbo_ : fbo_;
    // The interface's programs keep the frame's size from frame to frame (a uniform set
    // at every draw costs the driver a new copy of the program's constants).
    for (const UiProgram& program : ui_) {
        glUseProgram(program.id);
        glUniform2f(program.screen, static_cast<float>(size.x), static_cast<float>(size.y));
    }
    const std::string what = fmt::format("make a {}x{} frame", size.x, size.y);
    // Checked before completeness, so that a refused allocation, such as a size beyond the
    // driver's limit, is reported with the size that caused it.
    RequireNoGlError(what.c_str());
    RequireComplete(drawFbo_, "drawing");
    RequireComplete(fbo_, "reading");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    size_ = size;
}

void GlRenderer::Render(Engine& engine) {
    if (context_) {
        context_->MakeCurrent();
    }
    // The frame has the engine's screen size, never less than one pixel a side, which keeps later
    // divisions by size_ defined.
    const glm::vec2 screen = glm::max(engine.Touches().screenSize, glm::vec2(1.0f));
    EnsureTarget(glm::ivec2(glm::round(screen)));
    if (kCheckEveryFrame) {
        ClearGlErrors();
    }
    // Dropping dead entries has to come before CollectScene, since the items gathered there point
    // into meshes_.
    Collect();
    layout_.Compute(engine, glm::vec2(size_));
    CollectScene(engine);
    // Looked up before KeptSceneFits, which compares it. A transparent backdrop shows no camera
    // picture, so it counts as having no feed.
    cameraFeed_ = transparentBackdrop_ ? nullptr : engine.FindService<CameraFeed>();

    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glViewport(0, 0, size_.x, size_.y);
    // A scissor left on would limit the clear below to its rectangle.
    glDisable(GL_SCISSOR_TEST);
    // The frame after a photo of the scene alone, in the same engine frame, showing the
    // same objects: the scene is in the frame already, as the photo has it.
    const bool sceneDrawn = KeptSceneFits(engine);
    // A kept scene is good for one use, because the interface is about to be drawn over it; the
    // next Render has to start from a clear frame.
    kept_.valid = false;
    // Resolving does not alter drawFbo_, so a kept scene is still there and the clear, backdrop
    // and scene can all be skipped.
    if (!sceneDrawn) {
        // glClear obeys the write masks, so they must be open or old colour and depth would
        // survive.
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, transparentBackdrop_ ? 0.0f : 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!transparentBackdrop_) {
            DrawBackdrop(cameraFeed_ != nullptr ? cameraFeed_->CurrentPicture() : nullptr);
        }
        DrawScene(engine);
    }
    // Restarted for each frame so that CaptureFrame can tell whether this one has any interface in
    // it.
    interfaceDraws_ = 0;
    DrawInterface(engine);

    glDisable(GL_SCISSOR_TEST);
    if (drawFbo_ != fbo_) {
        // GL ES resolves a multisampled buffer just between equal rectangles, so scaling to a
        // window is left to a second copy from fbo_.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (kCheckEveryFrame) {
        RequireNoGlError("draw the frame");
    }
}

// Reads back the last resolved frame, or returns null when none was ever set up. The call waits
// until the GPU has finished drawing it.
PicturePtr GlRenderer::ReadFrame() {
    if (fbo_ == 0) {
        return nullptr;
    }
    if (context_) {
        context_->MakeCurrent();
    }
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
    // The alpha in the buffer is a by-product of blending, or 0 where a transparent backdrop
    // shows, so every fourth byte is set to 255 to make the picture opaque.
    for (size_t i = 3; i < picture->bytes.size(); i += 4) {
        picture->bytes[i] = 255;
    }
    return picture;
}

// Shows the frame in the window as large as fits with its proportions kept, and returns the
// rectangle it covers in window pixels. The box is empty when there is no frame or no window area.
UiBox GlRenderer::Present(glm::ivec2 window) {
    if (fbo_ == 0 || window.x <= 0 || window.y <= 0) {
        return {};
    }
    // A 1080x1920 frame in a 1280x720 window gets min(1.185, 0.375) = 0.375. It is shown at
    // 405x720, starting at x = (1280 - 405) / 2 = 437 in whole pixels.
    const float scale = std::min(static_cast<float>(window.x) / static_cast<float>(size_.x),
                                 static_cast<float>(window.y) / static_cast<float>(size_.y));
    const glm::ivec2 shown = glm::ivec2(glm::round(glm::vec2(size_) * scale));
    const glm::ivec2 at = (window - shown) / 2;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, window.x, window.y);
#ifdef __EMSCRIPTEN__
    // A canvas of the frame's size gets the frame resolved straight from the multisampled
    // buffer: a resolve costs next to nothing there, where copying the resolved frame over
    // took a third of the frame in Chromium's software GL. Only a canvas of the frame's
    // format (RGBA) takes it; the first one is checked, once, and any other gets the copy.
    if (window == size_ && drawFbo_ != fbo_ && resolveIntoWindow_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // The error check is a slow round trip in a browser, so its answer is stored. If the
        // resolve was refused, control falls through to the ordinary copy in this same call.
        if (!resolveChecked_) {
            resolveChecked_ = true;
            resolveIntoWindow_ = glGetError() == GL_NO_ERROR;
            ClearGlErrors();
        }
        if (resolveIntoWindow_) {
            presented_ = {glm::vec2(0.0f), glm::vec2(size_)};
            return presented_;
        }
    }
#endif
    // Clearing gives the bars beside the frame their colour.
    glClearColor(0.05f, 0.05f, 0.06f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The copy starts from the resolved buffer because a multisampled one cannot be scaled.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBlitFramebuffer(0, 0, size_.x, size_.y, at.x, at.y, at.x + shown.x, at.y + shown.y,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    presented_ = {glm::vec2(at), glm::vec2(at + shown)};
    return presented_;
}

// Copies the frame into the host's own framebuffer, where viewport is x, y, width and height. The
// frame is stretched to fill it, proportions are not kept, and nothing outside it is cleared.
// Framebuffer 0 is bound afterwards, so a host that goes on drawing into its own must bind it
// again.
void GlRenderer::PresentInto(unsigned framebuffer, glm::ivec4 viewport) {
    if (fbo_ == 0 || viewport.z <= 0 || viewport.w <= 0) {
        return;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBlitFramebuffer(0, 0, size_.x, size_.y, viewport.x, viewport.y, viewport.x + viewport.z,
                      viewport.y + viewport.w, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    presented_ = {glm::vec2(viewport.x, viewport.y),
                  glm::vec2(viewport.x + viewport.z, viewport.y + viewport.w)};
}

// Frees the GPU copies of meshes and pictures that nothing holds any more.
void GlRenderer::Collect() {
    // Erasing returns the next entry, so the loop advances in one place or the other. The entries'
    // destructors call GL, which is why Render makes the context current first.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        it = it->second->mesh.expired() ? meshes_.erase(it) : std::next(it);
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        it = it->second->picture.expired() ? textures_.erase(it) : std::next(it);
    }
}

// Returns the up-to-date GPU copy of a mesh, uploading it when it is new or its version has
// changed. Null means there is nothing to draw.
GlRenderer::GpuMesh* GlRenderer::MeshFor(const std::shared_ptr<Mesh>& mesh) {
    // Indices beyond the vertices would make the GPU read outside the buffer, so such a mesh is
    // left out as a whole.
    if (!mesh || mesh->VertexCount() == 0 || mesh->TriangleCount() == 0 ||
        !mesh->TrianglesInRange()) {
        return nullptr;
    }
    // The key is an address, which a new mesh may inherit from a freed one; comparing the locked
    // weak pointer tells the two apart.
    auto& slot = meshes_[mesh.get()];
    if (slot && slot->mesh.lock() != mesh) {
        slot.reset();  // a new mesh at the address of a freed one
    }
    if (!slot) {
        slot = std::make_unique<GpuMesh>();
        slot->mesh = mesh;
        glGenVertexArrays(1, &slot->vao);
        glGenBuffers(1, &slot->vbo);
        glGenBuffers(1, &slot->ibo);
    }
    if (slot->version == mesh->Version()) {
        return slot.get();
    }
    const auto& v = mesh->Vertices();
    const auto& t = mesh->Triangles();
    std::vector<glm::vec3> normals = mesh->Normals();
    if (normals.size() != v.size()) {
        // Without normals of its own the mesh is shaded by its faces' directions.
        normals.assign(v.size(), glm::vec3(0.0f));
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const auto a = static_cast<size_t>(t[i]);
            const auto b = static_cast<size_t>(t[i + 1]);
            const auto c = static_cast<size_t>(t[i + 2]);
            // The cross product's length is twice the triangle's area, so larger faces weigh more
            // in a shared vertex's sum. The corners (0,0,0), (0,0,1), (1,0,0) give (0,1,0),
            // pointing up.
            const glm::vec3 n = glm::cross(v[b] - v[a], v[c] - v[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    std::vector<float> data;
    data.reserve(v.size() * 6);
    for (size_t i = 0; i < v.size(); ++i) {
        glm::vec3 n = normals[i];
        const float len = glm::length(n);
        // A vertex that no face uses, or whose faces cancel out, has no direction; it gets the
        // vertical instead of a division by zero that would spread into the shading.
        n = len > 1e-12f && std::isfinite(len) ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, n.x, n.y, n.z});
    }
    glBindVertexArray(slot->vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_DYNAMIC_DRAW);
    // The index buffer's binding is stored in the vertex array, so the array must already be bound
    // here and unbound only afterwards.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(t.size() * sizeof(int)), t.data(),
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    // With the colour array off, the shader reads the constant that DrawScene sets.
    glDisableVertexAttribArray(2);
    glBindVertexArray(0);
    // Left-over indices that make no whole triangle are dropped: 7 indices draw 6.
    slot->count = static_cast<GLsizei>(t.size() - t.size() % 3);
    slot->version = mesh->Version();
    return slot.get();
}

namespace {

// Fills `level` of the bound texture with `picture` (whole storage when `allocate`, in
// place otherwise).
void UploadPicture(const Picture& picture, bool allocate, GLint level = 0) {
    // Rows are packed without padding. A row of three RGB pixels is 9 bytes, and GL's default
    // alignment of 4 would look for the next row at byte 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum internal = GL_RGBA8;
    GLenum format = GL_RGBA;
    switch (picture.format) {
        case PixelFormat::RGBA32:
            break;
        case PixelFormat::RGB24:
            internal = GL_RGB8;
            format = GL_RGB;
            break;
        case PixelFormat::Gray8:
            // Luminance samples as grey and opaque without a swizzle, which WebGL lacks.
            internal = GL_LUMINANCE;
            format = GL_LUMINANCE;
            break;
    }
    if (allocate) {
        glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(internal), picture.width,
                     picture.height, 0, format, GL_UNSIGNED_BYTE, picture.bytes.data());
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, picture.width, picture.height, format,
                        GL_UNSIGNED_BYTE, picture.bytes.data());
    }
}

// The next mipmap level of `picture`: half its size (rounded down, at least 1), each
// pixel the mean of the two by two it covers (an odd last row or column is counted twice).
Picture HalfSize(const Picture& picture) {
    Picture half;
    half.format = picture.format;
    half.width = std::max(1, picture.width / 2);
    half.height = std::max(1, picture.height / 2);
    const auto channels = static_cast<size_t>(BytesPerPixel(picture.format));
    half.bytes.resize(half.RowBytes() * static_cast<size_t>(half.height));
    for (int y = 0; y < half.height; ++y) {
        // The clamps matter once a side is down to 1, where both samples fall on the same pixel. A
        // 1x4 picture becomes 1x2, and its output row 1 is the mean of rows 2 and 3, each taken
        // twice.
        const uint8_t* row0 = picture.Pixel(0, std::min(2 * y, picture.height - 1));
        const uint8_t* row1 = picture.Pixel(0, std::min(2 * y + 1, picture.height - 1));
        uint8_t* out = half.Pixel(0, y);
        for (int x = 0; x < half.width; ++x) {
            const size_t x0 = static_cast<size_t>(std::min(2 * x, picture.width - 1)) * channels;
            const size_t x1 =
                static_cast<size_t>(std::min(2 * x + 1, picture.width - 1)) * channels;
            for (size_t c = 0; c < channels; ++c) {
                const int sum = row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c];
                // Adding 2 rounds to nearest: samples 1, 2, 2, 2 sum to 7 and give 2, where plain
                // division would give 1 and darken each smaller level a little more.
                out[static_cast<size_t>(x) * channels + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

// The byte count is compared with the stated size because GL would read past the end of a shorter
// buffer.
bool Drawable(const Picture* picture) {
    return picture != nullptr && !picture->Empty() &&
           picture->bytes.size() >= picture->RowBytes() * static_cast<size_t>(picture->height);
}

}  // namespace

// Returns the picture's texture, uploading it the first time. 0 means there is nothing drawable,
// and DrawQuad then fills its box with plain colour.
unsigned GlRenderer::TextureFor(const std::shared_ptr<const Picture>& picture) {
    if (!Drawable(picture.get())) {
        return 0;
    }
    auto& slot = textures_[picture.get()];
    // As with meshes, the address may now belong to a different picture, so the old texture is let
    // go and a new one made.
    if (slot && slot->picture.lock() != picture) {
        slot.reset();
    }
    if (slot) {
        return slot->id;
    }
    slot = std::make_unique<GpuTexture>();
    slot->picture = picture;
    glGenTextures(1, &slot->id);
    glBindTexture(GL_TEXTURE_2D, slot->id);
    UploadPicture(*picture, true);
    // The smaller levels are made here rather than by glGenerateMipmap: llvmpipe draws
    // those levels, and a texture it drew into makes every later draw that samples it
    // wait for the frame's drawing so far (measured: about 4 ms a frame in the story
    // scene, on the engine's thread).
    if (picture->width > 1 || picture->height > 1) {
        // With mipmap filtering a texture is complete only if its levels go down to 1x1. An 8x2
        // picture gets 4x1, 2x1 and 1x1 as levels 1 to 3; a 1x1 picture needs no more than level
        // 0.
        Picture level = HalfSize(*picture);
        for (GLint i = 1;; ++i) {
            UploadPicture(level, true, i);
            if (level.width == 1 && level.height == 1) {
                break;
            }
            level = HalfSize(level);
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return slot->id;
}

// Keeps one texture for the latest camera picture, apart from textures_, since a feed may bring a
// new picture each frame. The same Picture object as last time reuses its texture, so a feed has
// to deliver new contents as a new object.
unsigned GlRenderer::CameraTextureFor(const PicturePtr& picture) {
    if (!Drawable(picture.get())) {
        return 0;
    }
    if (cameraTexture_ != 0 && cameraPicture_.lock() == picture) {
        return cameraTexture_;
    }
    // Each picture in a texture of its own: filling the one the frames before drew from
    // would wait for their drawing (10 to 15 ms on llvmpipe), while a texture deleted in
    // use is only let go once they are drawn.
    glDeleteTextures(1, &cameraTexture_);
    glGenTextures(1, &cameraTexture_);
    glBindTexture(GL_TEXTURE_2D, cameraTexture_);
    UploadPicture(*picture, true);
    // There are no smaller levels, which would cost time for each new picture, so the minifying
    // filter must not ask for them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    cameraPicture_ = picture;
    return cameraTexture_;
}

// --- Backdrop ---------------------------------------------------------------------

void GlRenderer::DrawBackdrop(const PicturePtr& picture) {
    const UiBox screen{{0, 0}, glm::vec2(size_)};
    // The backdrop must neither be hidden by depth nor leave any, so that the scene drawn next
    // always lies in front of it.
    glDisable(GL_DEPTH_TEST);
    if (const unsigned texture = CameraTextureFor(picture); texture != 0) {
        // The camera picture covers the screen, cut to its proportions.
        const float screenAspect = static_cast<float>(size_.x) / static_cast<float>(size_.y);
        const float pictureAspect =
            static_cast<float>(picture->width) / static_cast<float>(picture->height);
        glm::vec2 uvMin(0.0f);
        glm::vec2 uvMax(1.0f);
        if (pictureAspect > screenAspect) {
            // Example: a 640x480 picture (1.333) on a 1080x1920 screen (0.5625) keeps 0.5625 /
            // 1.333 = 0.42 of its width, from u = 0.29 to 0.71, so equal parts are cut off left
            // and right.
            const float keep = screenAspect / pictureAspect;
            uvMin.x = (1.0f - keep) * 0.5f;
            uvMax.x = 1.0f - uvMin.x;
        } else {
            // A picture taller in proportion than the screen loses equal parts at its top and
            // bottom instead.
            const float keep = pictureAspect / screenAspect;
            uvMin.y = (1.0f - keep) * 0.5f;
            uvMax.y = 1.0f - uvMin.y;
        }
        // A camera picture is opaque in any format (a browser's camera gives RGBA): drawn
        // without blending, which over the whole screen costs a software GL dearly.
        DrawQuad(screen, screen, glm::vec4(1.0f), 0.0f, texture, uvMin, uvMax, 0.0f, true);
    } else {
        DrawGradient(kBackdropTop, kBackdropBottom);
    }
}

// --- The scene --------------------------------------------------------------------

namespace {

// The interface's roots, drawn apart over the scene.
bool IsInterfaceRoot(const SceneObject& object) {
    // Just an object directly below a topmost one qualifies: it has a parent, and that parent has
    // none. A UiRect deeper in a scene object's tree does not take that object out of the scene.
    return object.Parent() != nullptr && object.Parent()->Parent() == nullptr &&
           (object.Name() == "Canvas" || object.GetComponent<UiRect>() != nullptr);
}

// Searches depth first in child order and returns the first match. A hidden or destroyed object
// rules out its whole subtree.
SceneObject* FindTagged(SceneObject& object, std::string_view tag) {
    if (!object.ShownSelf() || object.Destroyed()) {
        return nullptr;
    }
    if (object.Tag() == tag) {
        return &object;
    }
    for (const auto& child : object.Children()) {
        if (SceneObject* found = FindTagged(*child, tag)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

// The persistent objects are searched before the scene's, so a camera kept there wins. The first
// tagged object decides: the search does not go on if it carries no Camera.
Camera* GlRenderer::MainCamera(Engine& engine) {
    for (SceneObject* root : {&engine.PersistentRoot(), &engine.SceneRoot()}) {
        for (const auto& child : root->Children()) {
            if (IsInterfaceRoot(*child)) {
                continue;
            }
            if (SceneObject* found = FindTagged(*child, "MainCamera")) {
                return found->GetComponent<Camera>();
            }
        }
    }
    return nullptr;
}

// Walks the tree below an object and adds a DrawItem for each mesh and line it shows, appending
// line vertices to lineData_ on the way. Hidden, destroyed and interface objects end the walk for
// everything below them.
void GlRenderer::CollectObject(SceneObject& object, std::vector<DrawItem>& items,
                               const glm::vec3& cameraPos) {
    if (!object.ShownSelf() || object.Destroyed()) {
        return;
    }
    // The interface is drawn apart, over the scene.
    if (IsInterfaceRoot(object)) {
        return;
    }
    const auto* meshRenderer = object.GetComponent<MeshRenderer>();
    const auto* holder = object.GetComponent<MeshHolder>();
    if (meshRenderer != nullptr && meshRenderer->Enabled() && holder != nullptr) {
        if (GpuMesh* gpu = MeshFor(holder->mesh)) {
            DrawItem item;
            item.kind = KindOf(meshRenderer->material.get());
            item.model = object.WorldMatrix();
            item.color = meshRenderer->material ? meshRenderer->material->color
                                                : glm::vec4(0.8f, 0.8f, 0.8f, 1.0f);
            item.mesh = gpu;
            item.object = &object;
            // Measured to the object's origin, not to its nearest surface, so large overlapping
            // see-through objects sort by their origins.
            item.distance = glm::length(object.WorldPosition() - cameraPos);
            items.push_back(item);
        }
    }
    const auto* line = object.GetComponent<LineRenderer>();
    if (line != nullptr && line->Enabled() && line->positions.size() >= 2) {
        const glm::mat4 toWorld = line->useWorldSpace ? glm::mat4(1.0f) : object.WorldMatrix();
        std::vector<glm::vec3> points;
        for (const auto& p : line->positions) {
            points.push_back(glm::vec3(toWorld * glm::vec4(p, 1.0f)));
        }
        // The whole length comes first because width and colour run along the line by share of
        // length, not by point number.
        float total = 0.0f;
        for (size_t i = 1; i < points.size(); ++i) {
            total += glm::length(points[i] - points[i - 1]);
        }
        auto& data = lineData_;
        DrawItem item;
        item.kind = KindOf(line->material.get());
        item.color = line->material ? line->material->color : glm::vec4(1.0f);
        // The vertex index at which this line's triangles begin in the buffer shared by all lines.
        item.lineFirst = data.size() / 7;
        item.object = &object;
        float along = 0.0f;
        for (size_t i = 1; i < points.size(); ++i) {
            const glm::vec3 a = points[i - 1];
            const glm::vec3 b = points[i];
            const float length = glm::length(b - a);
            // Two equal points span no direction to build a ribbon from, so their segment is left
            // out.
            if (length <= 0.0f || !std::isfinite(length)) {
                continue;
            }
            // For points 0, 1 and 4 metres along, the total is 4: the first segment runs from 0 to
            // 0.25 and the second from 0.25 to 1.
            const float t0 = total > 0.0f ? along / total : 0.0f;
            along += length;
            const float t1 = total > 0.0f ? along / total : 1.0f;
            // A ribbon facing the camera, as wide as the renderer's width there.
            auto side = [&](const glm::vec3& p, float t) {
                // The cross product is at right angles to both the segment and the view, which
                // turns the ribbon's flat side to the camera. It vanishes when the camera looks
                // straight along the segment, and the x axis is used then. The result is half the
                // width, since it is applied to both sides.
                glm::vec3 s = glm::cross(b - a, cameraPos - p);
                const float l = glm::length(s);
                s = l > 1e-9f ? s / l : glm::vec3(1.0f, 0.0f, 0.0f);
                return s * (glm::mix(line->startWidth, line->endWidth, t) * 0.5f);
            };
            const glm::vec3 sa = side(a, t0);
            const glm::vec3 sb = side(b, t1);
            const glm::vec4 ca = glm::mix(line->startColor, line->endColor, t0);
            const glm::vec4 cb = glm::mix(line->startColor, line->endColor, t1);
            // Two triangles that share the diagonal from a - sa to b + sb.
            const glm::vec3 quad[6] = {a - sa, a + sa, b + sb, a - sa, b + sb, b - sb};
            const glm::vec4 colors[6] = {ca, ca, cb, ca, cb, cb};
            for (int k = 0; k < 6; ++k) {
                data.insert(data.end(), {quad[k].x, quad[k].y, quad[k].z, colors[k].r, colors[k].g,
                                         colors[k].b, colors[k].a});
            }
        }
        item.lineCount = data.size() / 7 - item.lineFirst;
        item.distance = glm::length(points.front() - cameraPos);
        // A line whose points all coincide has produced no vertices and gets no item.
        if (item.lineCount > 0) {
            items.push_back(item);
        }
    }
    for (const auto& child : object.Children()) {
        CollectObject(*child, items, cameraPos);
    }
}

// Gathers what the main camera would show, without drawing it. Render needs the list before
// deciding whether a kept scene can be reused, so this runs in either case.
void GlRenderer::CollectScene(Engine& engine) {
    sceneItems_.clear();
    sceneShown_.clear();
    lineData_.clear();
    Camera* camera = MainCamera(engine);
    // A camera that is missing or hidden anywhere up its tree leaves the lists empty; just the
    // backdrop and the interface are drawn then.
    sceneCamera_ = camera != nullptr && camera->Owner().ShownInHierarchy() ? camera : nullptr;
    if (sceneCamera_ == nullptr) {
        return;
    }
    const glm::vec3 cameraPos = camera->Owner().WorldPosition();
    for (SceneObject* root : {&engine.PersistentRoot(), &engine.SceneRoot()}) {
        for (const auto& child : root->Children()) {
            CollectObject(*child, sceneItems_, cameraPos);
        }
    }
    // In the order found: drawing sorts the items.
    for (const DrawItem& item : sceneItems_) {
        // These pointers are only compared with those of the kept frame, not followed.
        sceneShown_.push_back(item.object);
    }
}

// Draws what CollectScene gathered and sorts the list in place. Any state it changes is put back
// at the end, because the interface and the next clear count on it.
void GlRenderer::DrawScene(Engine& engine) {
    Camera* camera = sceneCamera_;
    std::vector<DrawItem>& items = sceneItems_;
    if (camera == nullptr || items.empty()) {
        return;
    }

    // The sun: the first directional light that is on. It shines along its object's
    // forward axis, tinted by its colour temperature.
    glm::vec3 toLight(0.0f, 1.0f, 0.0f);
    // Stays black when no directional light is on, which leaves surfaces with the ambient share
    // alone.
    glm::vec3 lightColor(0.0f);
    for (Light* light : engine.FindAll<Light>()) {
        if (light->type == Light::Type::Directional && light->IsActive()) {
            // Negated because the shader needs the direction toward the light, while the light's
            // forward axis points away from it.
            toLight = -glm::normalize(Forward(light->Owner().WorldRotation()));
            lightColor = glm::vec3(light->color) * KelvinToRgb(light->colorTemperature) *
                         std::max(light->intensity, 0.0f) * kSunShare;
            break;
        }
    }
    const LightingSettings& lighting = engine.Lighting();
    const glm::vec3 ambient = glm::vec3(lighting.ambientColor) *
                              std::max(lighting.ambientIntensity, 0.0f) * kAmbientShare;

    const glm::mat4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
    glUseProgram(meshProgram_);
    glUniform3fv(Loc(meshProgram_, "uToLight"), 1, glm::value_ptr(toLight));
    glUniform3fv(Loc(meshProgram_, "uLightColor"), 1, glm::value_ptr(lightColor));
    glUniform3fv(Loc(meshProgram_, "uAmbient"), 1, glm::value_ptr(ambient));
    const GLint mvpLoc = Loc(meshProgram_, "uMvp");
    const GLint normalLoc = Loc(meshProgram_, "uNormalMatrix");
    const GLint colorLoc = Loc(meshProgram_, "uColor");
    const GLint modeLoc = Loc(meshProgram_, "uMode");

    auto& lines = lineData_;
    if (!lines.empty()) {
        // All lines go up in one buffer, and each item then draws its own range of it.
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(float)),
                     lines.data(), GL_STREAM_DRAW);
    }

    // Occluders first (depth only), then opaque things, then blended ones far to near.
    auto rank = [](ShaderKind k) { return k == ShaderKind::Occlusion ? 0 : (Blended(k) ? 2 : 1); };
    // Only blended items are ordered by distance. The sort is stable, so the others stay in the
    // order found and surfaces at equal depth do not change places from frame to frame.
    std::stable_sort(items.begin(), items.end(), [&](const DrawItem& a, const DrawItem& b) {
        if (rank(a.kind) != rank(b.kind))
            return rank(a.kind) < rank(b.kind);
        return rank(a.kind) == 2 && a.distance > b.distance;
    });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    // Front faces wind clockwise in the engine's left-handed frame; a face seen from its
    // back is lit as its back (two-sided lighting).
    glFrontFace(GL_CW);
    for (const DrawItem& item : items) {
        const bool blended = Blended(item.kind);
        // Blended surfaces are tested against depth but do not write it, so one see-through
        // surface does not hide another.
        glDepthMask(blended ? GL_FALSE : GL_TRUE);
        // See-through meshes show their front faces only, so that a closed one does not
        // blend twice over what is behind it; opaque ones are drawn from both sides.
        if (blended && item.mesh != nullptr) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
        const bool occluder = item.kind == ShaderKind::Occlusion;
        // An occluder fills in depth without touching colour: the backdrop stays visible where it
        // stands, and things behind it fail the depth test. This works only because occluders are
        // sorted first.
        glColorMask(!occluder, !occluder, !occluder, !occluder);
        // The bare frame draws each item in flat, unblended colour.
        if (bare_) {
            glDisable(GL_BLEND);
        } else if (item.kind == ShaderKind::Premultiplied) {
            glEnable(GL_BLEND);
            // The shader has already multiplied the colour by its alpha in mode 2, so the source
            // is added at full weight here.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else if (item.kind == ShaderKind::Transparent) {
            glEnable(GL_BLEND);
            // Alpha has factors of its own so that the target gathers true coverage: a surface at
            // 0.5 over an empty target leaves 0.5, where the colour's factors would leave 0.25.
            // This shows with a transparent backdrop.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        const int mode = bare_ ? 1
                         : item.kind == ShaderKind::Lit
                             ? 0
                             : (item.kind == ShaderKind::Premultiplied ? 2 : 1);
        glUniform1i(modeLoc, mode);
        glUniform4fv(colorLoc, 1, glm::value_ptr(item.color));
        glUniformMatrix4fv(mvpLoc, 1, GL_FALSE, glm::value_ptr(viewProjection * item.model));
        // The inverse transpose keeps normals at right angles to surfaces under uneven scaling,
        // where the model matrix would tilt them.
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
        glUniformMatrix3fv(normalLoc, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        if (item.mesh != nullptr) {
            glBindVertexArray(item.mesh->vao);
            // A constant attribute is context state, not part of the vertex array, so it is set
            // with each mesh.
            glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
            glDrawElements(GL_TRIANGLES, item.mesh->count, GL_UNSIGNED_INT, nullptr);
        } else if (item.lineCount > 0) {
            glBindVertexArray(lineVao_);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(item.lineFirst),
                         static_cast<GLsizei>(item.lineCount));
        }
    }
    // Back to what the interface expects: no depth test, no culling, and all masks open for the
    // next clear.
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

// --- The interface ----------------------------------------------------------------

void GlRenderer::Scissor(const UiBox& clip) {
    glEnable(GL_SCISSOR_TEST);
    // Rounded outward so that partly covered border pixels are kept: a clip from 10.4 to 20.2
    // becomes 10 to 21, 11 pixels wide.
    const glm::ivec2 lo = glm::ivec2(glm::floor(glm::max(clip.min, glm::vec2(0.0f))));
    const glm::ivec2 hi = glm::ivec2(glm::ceil(glm::min(clip.max, glm::vec2(size_))));
    // A clip wholly off the screen would give a negative size, which GL rejects as an error and
    // which would leave the earlier scissor in force.
    glScissor(lo.x, lo.y, std::max(0, hi.x - lo.x), std::max(0, hi.y - lo.y));
}

const GlRenderer::UiProgram& GlRenderer::UseUi(UiKind kind) {
    const UiProgram& program = ui_[kind];
    glUseProgram(program.id);
    return program;
}

namespace {

// Appends the two triangles of the axis-aligned rectangle [lo, hi] of a quad over `box`
// whose texture runs from uvMin to uvMax; nothing when the rectangle is empty.
void AppendRect(std::vector<float>& data, const UiBox& box, glm::vec2 uvMin, glm::vec2 uvMax,
                glm::vec2 lo, glm::vec2 hi, glm::vec4 color) {
    // Written as a negated test so that coordinates that are not numbers are turned away too.
    if (!(hi.x > lo.x && hi.y > lo.y)) {
        return;
    }
    const glm::vec2 uvPerPixel = (uvMax - uvMin) / glm::max(box.max - box.min, glm::vec2(1e-6f));
    auto uvAt = [&](glm::vec2 p) { return uvMin + (p - box.min) * uvPerPixel; };
    const glm::vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    for (const int i : {0, 1, 2, 0, 2, 3}) {
        const glm::vec2 p = corners[i];
        // A rectangle equal to the whole box takes the given texture corners exactly, without
        // rounding from the division. A piece is interpolated: in a box 100 wide with u from 0 to
        // 1, x = 25 gets u = 0.25.
        const glm::vec2 uv =
            lo == box.min && hi == box.max
                ? glm::vec2(i == 1 || i == 2 ? uvMax.x : uvMin.x, i >= 2 ? uvMax.y : uvMin.y)
                : uvAt(p);
        data.insert(data.end(), {p.x, p.y, uv.x, uv.y, color.r, color.g, color.b, color.a});
    }
}

}  // namespace

// Draws one rectangle of the interface or backdrop, cut to clip, with optional rounding, picture
// or turn. Texture 0 means plain colour, and opaqueTexture promises that the picture has no
// see-through pixels. The vertices are split into those needing the rounding program and the rest,
// because that program costs more per pixel.
void GlRenderer::DrawQuad(const UiBox& box, const UiBox& clip, glm::vec4 color, float radius,
                          unsigned texture, glm::vec2 uvMin, glm::vec2 uvMax, float angleDegrees,
                          bool opaqueTexture) {
    if (box.Empty() || box.Intersect(clip).Empty() || color.a <= 0.0f) {
        return;
    }
    Scissor(clip);
    std::vector<float>& plain = quadData_;
    std::vector<float>& edges = edgeData_;
    plain.clear();
    edges.clear();
    // The radius is limited to half the shorter side: a 200x40 box asking for 30 gets 20, which
    // makes its ends half circles.
    radius =
        angleDegrees != 0.0f ? 0.0f : std::min(radius, std::min(box.Width(), box.Height()) * 0.5f);
    if (angleDegrees != 0.0f) {
        // A turned element (a spinner) turns about its centre, and then has square corners
        // (the rounding is measured along the screen's axes).
        const glm::vec2 centre = (box.min + box.max) * 0.5f;
        const float a = glm::radians(angleDegrees);
        const float c = std::cos(a);
        const float sn = std::sin(a);
        glm::vec2 corners[4] = {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
        // The corners turn counter-clockwise for a positive angle, as y points up; the texture
        // corners stay with them, so the picture turns as well.
        for (auto& p : corners) {
            const glm::vec2 d = p - centre;
            p = centre + glm::vec2(d.x * c - d.y * sn, d.x * sn + d.y * c);
        }
        const glm::vec2 uv[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
        for (const int i : {0, 1, 2, 0, 2, 3}) {
            plain.insert(plain.end(), {corners[i].x, corners[i].y, uv[i].x, uv[i].y, color.r,
                                       color.g, color.b, color.a});
        }
    } else if (radius < 1.0f) {
        AppendRect(plain, box, uvMin, uvMax, box.min, box.max, color);
        // A radius below one pixel is not worth cutting into pieces, so the whole rectangle goes
        // to the rounding program.
        if (radius > 0.0f) {
            std::swap(plain, edges);
        }
    } else {
        // Only the corners and a pixel along each edge can be partly covered: they go to the
        // rounding program, the rest (most of a panel's pixels) to the plain one. The pieces
        // share their edges, so every pixel is drawn once.
        const glm::vec2 lo = box.min;
        const glm::vec2 hi = box.max;
        const float r = radius;
        for (const glm::vec2 c :
             {lo, glm::vec2(hi.x - r, lo.y), glm::vec2(lo.x, hi.y - r), hi - glm::vec2(r)}) {
            AppendRect(edges, box, uvMin, uvMax, c, c + glm::vec2(r), color);
        }
        // For a 100x60 box at the origin with radius 10, the corners are 10x10, this strip covers
        // x 10 to 90 and y 0 to 1, and the plain middle further down covers x 10 to 90 and y 1 to
        // 59.
        AppendRect(edges, box, uvMin, uvMax, {lo.x + r, lo.y}, {hi.x - r, lo.y + 1.0f}, color);
        AppendRect(edges, box, uvMin, uvMax, {lo.x + r, hi.y - 1.0f}, {hi.x - r, hi.y}, color);
        AppendRect(edges, box, uvMin, uvMax, {lo.x, lo.y + r}, {lo.x + 1.0f, hi.y - r}, color);
        AppendRect(edges, box, uvMin, uvMax, {hi.x - 1.0f, lo.y + r}, {hi.x, hi.y - r}, color);
        AppendRect(plain, box, uvMin, uvMax, {lo.x + r, lo.y + 1.0f}, {hi.x - r, hi.y - 1.0f},
                   color);
        // When the radius is half the height these side pieces have no height left, and AppendRect
        // drops them.
        AppendRect(plain, box, uvMin, uvMax, {lo.x + 1.0f, lo.y + r}, {lo.x + r, hi.y - r}, color);
        AppendRect(plain, box, uvMin, uvMax, {hi.x - r, lo.y + r}, {hi.x - 1.0f, hi.y - r}, color);
    }
    // Counts draws that put something in the frame; CaptureFrame uses it to tell a photo of the
    // scene alone.
    ++interfaceDraws_;
    const bool textured = texture != 0 && !bare_;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textured ? texture : 0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // One upload for both parts: the plain pixels first, then the rounded edges.
    const size_t plainFloats = plain.size();
    plain.insert(plain.end(), edges.begin(), edges.end());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(plain.size() * sizeof(float)),
                 plain.data(), GL_STREAM_DRAW);
    // Eight floats make a vertex. The rounded vertices follow the plain ones in the buffer, so
    // their draw starts at plainVertices.
    const auto plainVertices = static_cast<GLsizei>(plainFloats / 8);
    const auto edgeVertices = static_cast<GLsizei>(edges.size() / 8);
    if (plainVertices > 0) {
        UseUi(textured ? kUiPicture : kUiPlain);
        // What covers the pixels behind it whole (the camera picture, an opaque panel's
        // inside) needs no blending.
        if (bare_ || (color.a >= 1.0f && (texture == 0 || opaqueTexture))) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        }
        glDrawArrays(GL_TRIANGLES, 0, plainVertices);
    }
    if (edgeVertices > 0) {
        // The bare frame draws the same pieces in their flat colour.
        const UiProgram& program =
            UseUi(bare_ ? kUiPlain : (textured ? kUiRoundedPicture : kUiRoundedPlain));
        if (bare_) {
            glDisable(GL_BLEND);
        } else {
            // The rounding program measures each pixel's distance to the rounded outline, and box
            // coordinates match gl_FragCoord because the viewport starts at 0, 0 with the frame's
            // size. In a 100x100 box at the origin with radius 10, the pixel centred at 0.5, 0.5
            // gives q = 9.5, 9.5 and d = 13.4 - 10 = 3.4, so it vanishes; a pixel centred on the
            // outline keeps half its alpha.
            glUniform2f(program.rectMin, box.min.x, box.min.y);
            glUniform2f(program.rectMax, box.max.x, box.max.y);
            glUniform1f(program.radius, radius);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        }
        glDrawArrays(GL_TRIANGLES, plainVertices, edgeVertices);
    }
    glBindVertexArray(0);
}

void GlRenderer::DrawGradient(glm::vec4 top, glm::vec4 bottom) {
    const glm::vec2 s(size_);
    // Two triangles over the whole frame; interpolation between the bottom and top vertices makes
    // the gradient. The texture coordinates are unused by the plain program.
    const float data[] = {
        0,   0,   0, 0, bottom.r, bottom.g, bottom.b, bottom.a,
        s.x, 0,   0, 0, bottom.r, bottom.g, bottom.b, bottom.a,
        s.x, s.y, 0, 0, top.r,    top.g,    top.b,    top.a,
        0,   0,   0, 0, bottom.r, bottom.g, bottom.b, bottom.a,
        s.x, s.y, 0, 0, top.r,    top.g,    top.b,    top.a,
        0,   s.y, 0, 0, top.r,    top.g,    top.b,    top.a,
    };
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    UseUi(kUiPlain);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

// Finds a glyph's place in the atlas, rasterising and uploading it on first use. Glyphs sit side
// by side on shelves: shelf_ is the next free corner and shelfHeight_ the tallest glyph on the
// current shelf.
const GlRenderer::GlyphSlot& GlRenderer::Glyph(FontLibrary::Style style, int size, unsigned glyph) {
    // Style fills the bits from 56 up, the size those from 32, and the glyph number the lowest 32,
    // so distinct glyphs get distinct keys as long as the size stays below 2 to the 24th.
    const uint64_t key =
        (static_cast<uint64_t>(style) << 56) | (static_cast<uint64_t>(size) << 32) | glyph;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) {
        return it->second;
    }
    const FontLibrary::Glyph& g = fonts_->GetGlyphByIndex(style, size, glyph);
    GlyphSlot slot;
    slot.width = g.width;
    slot.height = g.height;
    slot.left = g.left;
    slot.top = g.top;
    // A glyph without pixels, such as a space, takes no room but is still remembered.
    if (g.width > 0 && g.height > 0 && g.width < atlasSize_ && g.height < atlasSize_) {
        // One texel is left free beside and above each glyph so that linear filtering does not
        // pick up a neighbour. With an atlas 1024 wide, a glyph 24 wide at x = 1000 needs 1025 and
        // moves to a new shelf.
        if (shelf_.x + g.width + 1 > atlasSize_) {
            shelf_ = {0, shelf_.y + shelfHeight_ + 1};
            shelfHeight_ = 0;
        }
        if (shelf_.y + g.height + 1 > atlasSize_) {
            // The atlas is full: start it again (only between labels, see DrawText).
            slot.width = slot.height = 0;
            // Stored as empty, so DrawText passes over this glyph until glyphs_ is next cleared.
            return glyphs_.emplace(key, slot).first->second;
        }
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, shelf_.x, shelf_.y, g.width, g.height, GL_RED,
                        GL_UNSIGNED_BYTE, g.bitmap.data());
        const float inv = 1.0f / static_cast<float>(atlasSize_);
        slot.uvMin = glm::vec2(shelf_) * inv;
        slot.uvMax = glm::vec2(shelf_ + glm::ivec2(g.width, g.height)) * inv;
        shelf_.x += g.width + 1;
        shelfHeight_ = std::max(shelfHeight_, g.height);
    }
    return glyphs_.emplace(key, slot).first->second;
}

// align: 0 top left, 1 left (centred vertically), 2 centred, 3 top centred.
void GlRenderer::DrawText(const std::string& text, bool rich, const UiBox& box, const UiBox& clip,
                          glm::vec4 color, float fontPixels, int align, float padding) {
    if (text.empty() || box.Empty() || color.a <= 0.0f) {
        return;
    }
    // Restarted before any glyph of this label is looked up, because the vertices built below hold
    // atlas positions until they are drawn. The last eighth is a reserve for one label: an atlas
    // 1024 high restarts once the shelf is above 896. Labels already issued are unaffected, as GL
    // runs commands in order.
    if (shelf_.y > atlasSize_ * 7 / 8) {
        glyphs_.clear();
        shelf_ = {0, 0};
        shelfHeight_ = 0;
    }
    const float width = std::max(1.0f, box.Width() - 2.0f * padding);
    // Small boxes (a one-line label) keep little room above and below the text.
    const float vertical = std::min(padding, box.Height() * 0.08f);
    const float height = std::max(1.0f, box.Height() - 2.0f * vertical);
    const int asked = static_cast<int>(std::lround(fontPixels));
    // Text that does not fit is set smaller (TextLayout::Fit); the layout is kept from
    // frame to frame, as shaping is most of what a label costs.
    const TextLayout::Block& block =
        texts_.Get({text, rich, asked, width, height}, [&] {
            return TextLayout::Fit(*fonts_, TextLayout::Parse(text, rich), asked, width, height);
        });
    // Glyphs must be rasterised at the size the layout settled on, which can be smaller than the
    // size asked for, or they would not match their pen positions.
    const int px = block.pixelSize;
    float top = box.max.y - vertical;
    // Centring splits the spare height evenly: a block 40 high in a box 100 high starts 30 below
    // the top. The other alignments hang from the top.
    if (align == 1 || align == 2) {
        top = box.max.y - (box.Height() - block.height) * 0.5f;
    }
    std::vector<float>& data = glyphData_;
    data.clear();
    for (const auto& g : block.glyphs) {
        const GlyphSlot& slot = Glyph(g.style, px, g.glyph);
        if (slot.width == 0 || slot.height == 0) {
            continue;
        }
        // Each line is centred by its own width; a line number without a recorded width falls back
        // to the block's.
        const auto lineIndex = static_cast<size_t>(std::max(0, g.line));
        const float lineWidth =
            lineIndex < block.lineWidths.size() ? block.lineWidths[lineIndex] : block.width;
        float left = box.min.x + padding;
        if (align >= 2) {
            left = box.min.x + (box.Width() - lineWidth) * 0.5f;
        }
        // The pen is rounded to whole pixels so that atlas texels fall exactly on screen pixels
        // and the text stays sharp. Layout measures y downward from the top of the block, hence
        // the subtraction.
        const float x0 = std::round(left + g.pen.x) + static_cast<float>(slot.left);
        const float y1 = std::round(top - g.pen.y) + static_cast<float>(slot.top);
        const float x1 = x0 + static_cast<float>(slot.width);
        const float y0 = y1 - static_cast<float>(slot.height);
        // A colour set for the glyph itself replaces the label's, but the label's alpha still
        // applies, so fading a label fades all of its text.
        glm::vec4 c = g.hasColor ? glm::vec4(glm::vec3(g.color), g.color.a * color.a) : color;
        // Glyph bitmaps are stored top row first while the screen's y points up, so the upper edge
        // y1 takes uvMin.y.
        const float quad[6][4] = {
            {x0, y0, slot.uvMin.x, slot.uvMax.y}, {x1, y0, slot.uvMax.x, slot.uvMax.y},
            {x1, y1, slot.uvMax.x, slot.uvMin.y}, {x0, y0, slot.uvMin.x, slot.uvMax.y},
            {x1, y1, slot.uvMax.x, slot.uvMin.y}, {x0, y1, slot.uvMin.x, slot.uvMin.y}};
        for (const auto& v : quad) {
            data.insert(data.end(), {v[0], v[1], v[2], v[3], c.r, c.g, c.b, c.a});
        }
    }
    // Text of nothing but spaces is not counted as an interface draw.
    if (data.empty()) {
        return;
    }
    ++interfaceDraws_;
    Scissor(clip);
    // In the bare frame each glyph becomes a plain rectangle of its size.
    UseUi(bare_ ? kUiPlain : kUiGlyphs);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, bare_ ? 0 : atlas_);
    if (bare_) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
    }
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(data.size() / 8));
    glBindVertexArray(0);
}

// Tells whether any part of an element can reach its clip, so that DrawInterface can skip the
// rest.
bool GlRenderer::Shows(const UiLayout::Node& node) {
    if (node.clip.Empty()) {
        return false;
    }
    if (!node.box.Outside(node.clip)) {
        return true;
    }
    // A turned image reaches beyond its rectangle, up to the circle through its corners.
    const SceneObject& o = *node.object;
    // Just images are drawn turned, so for everything else the rectangle test above is final.
    if (o.LocalRotation() == glm::quat(1.0f, 0.0f, 0.0f, 0.0f) ||
        o.GetComponent<ImageWidget>() == nullptr) {
        return false;
    }
    const glm::vec2 centre = (node.box.min + node.box.max) * 0.5f;
    // Half the diagonal: a 30x40 image can reach 25 pixels from its centre at any angle.
    const float reach = glm::length(node.box.max - node.box.min) * 0.5f;
    return !UiBox{centre - reach, centre + reach}.Outside(node.clip);
}

void GlRenderer::DrawInterface(Engine& engine) {
    (void)engine;
    // Corner radii and paddings are given in layout units, and s turns them into frame pixels.
    const float s = layout_.Scale();
    // Drawn in the layout's order, so later nodes cover earlier ones. Within a node the background
    // comes first, then the image or button, the dropdown and the label.
    for (const UiLayout::Node& node : layout_.Nodes()) {
        SceneObject& o = *node.object;
        if (!Shows(node)) {
            continue;
        }
        const UiRect* rect = node.rect;
        if (rect != nullptr && rect->background.a > 0.0f) {
            DrawQuad(node.box, node.clip, rect->background, rect->cornerRadius * s);
        }
        const auto* image = o.GetComponent<ImageWidget>();
        const auto* button = o.GetComponent<Button>();
        const auto* dropdown = o.GetComponent<Dropdown>();
        const auto* label = o.GetComponent<TextLabel>();
        const float radius = rect != nullptr ? rect->cornerRadius * s : 0.0f;
        // An active image takes the place of the button's own face: a button that carries a
        // picture does not get the default colour as well.
        if (image != nullptr && image->IsActive()) {
            glm::vec4 c = image->color;
            c.a *= image->Opacity();
            // The fill amount shows that share of the image from its left edge.
            const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
            UiBox box = node.box;
            // The box and the texture's right edge shrink together, so a fill of 0.25 shows the
            // left quarter of the picture at its normal scale instead of squeezing it.
            box.max.x = box.min.x + box.Width() * fill;
            const unsigned texture = TextureFor(image->Shown());
            // The object's turn about the screen's normal turns the image (spinners).
            const float angle = QuatToEuler(o.LocalRotation()).z;
            // v runs from 0 at the bottom without a flip because pictures store their bottom row
            // first.
            DrawQuad(box, node.clip, c, radius, texture, {0, 0}, {fill, 1}, angle);
        } else if (button != nullptr && button->IsActive()) {
            glm::vec4 c = kButtonColor * button->color;
            // A button that cannot be pressed loses its own colour for a mid grey, and keeps its
            // alpha reduced to 0.8.
            if (!button->interactable) {
                c = glm::vec4(glm::vec3(0.45f), 0.8f * c.a);
            }
            c.a *= button->Opacity();
            // Without a UiRect to give a radius, a button falls back to 14 layout units; the
            // dropdown below does the same with 10.
            DrawQuad(node.box, node.clip, c, rect != nullptr ? radius : 14.0f * s);
        }
        if (dropdown != nullptr && dropdown->IsActive()) {
            glm::vec4 c = kDropdownColor * dropdown->color;
            c.a *= dropdown->Opacity();
            DrawQuad(node.box, node.clip, c, rect != nullptr ? radius : 10.0f * s);
            const float fontPixels = layout_.FontPixels(rect != nullptr ? rect->fontSize : 30.0f);
            UiBox textBox = node.box;
            // Room for the arrow on the right: in a box 200x50 the text area ends at 160, and the
            // arrow is centred in the strip from 155 to 200.
            textBox.max.x -= node.box.Height() * 0.8f;
            const glm::vec4 textColor(1.0f, 1.0f, 1.0f, dropdown->Opacity());
            DrawText(dropdown->SelectedText(), false, textBox, node.clip, textColor, fontPixels, 1,
                     20.0f * s);
            UiBox arrow = node.box;
            arrow.min.x = node.box.max.x - node.box.Height() * 0.9f;
            DrawText("\xE2\x96\xBE", false, arrow, node.clip, textColor, fontPixels, 2, 0.0f);
        }
        if (label != nullptr && label->IsActive()) {
            glm::vec4 c = label->color;
            c.a *= label->Opacity();
            const float fontPixels = layout_.FontPixels(rect != nullptr ? rect->fontSize : 30.0f);
            // The cast relies on textAlign's values matching DrawText's numbers; a label without a
            // UiRect is centred.
            const int align = rect != nullptr ? static_cast<int>(rect->textAlign) : 2;
            DrawText(label->text, label->richText, node.box, node.clip, c, fontPixels, align,
                     12.0f * s);
        }
    }
    // The open dropdown's entries lie over everything else.
    if (Dropdown* open = layout_.OpenedDropdown()) {
        const auto entries = layout_.DropdownEntries();
        const UiLayout::Node* node = layout_.Find(&open->Owner());
        const float fontPixels = layout_.FontPixels(
            node != nullptr && node->rect != nullptr ? node->rect->fontSize : 30.0f);
        // The entries are clipped to the screen and not to the dropdown's own clip, so the open
        // list can reach outside the panel that holds it.
        const UiBox screen{{0, 0}, glm::vec2(size_)};
        for (size_t i = 0; i < entries.size(); ++i) {
            // Entry i belongs to option i, so the layout must not return more entries than the
            // dropdown has options.
            const bool selected = static_cast<int>(i) == open->SelectedIndex();
            DrawQuad(entries[i], screen, selected ? kButtonColor : kEntryColor, 0.0f);
            DrawText(open->options[i], false, entries[i], screen, glm::vec4(1.0f), fontPixels, 1,
                     20.0f * s);
        }
    }
    // Scissor and blending are left off for whoever draws next; a scissor still on would also cut
    // the copy of the frame.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

}  // namespace wf
