// The renderer's shaders, compiled and linked once, and their uniforms' locations.

#include "render/RenderPrograms.h"

#include <GLES3/gl3.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/PlatformError.h"

namespace wf {

namespace {

// Every shader starts with this line (GLSL ES 3.00: the desktop's GLES 3.0 contexts and
// WebGL2), then the definitions of its variant, then its source.
constexpr const char* kVersion = "#version 300 es\n";

std::string Source(const char* definitions, const char* body) {
    return std::string(kVersion) + definitions + body;
}

// The scene's meshes and lines, and the variants for models (MORPHED): morph offsets are
// added first, then the joints bend the vertex (SKINNED), as Skinning does on the CPU:
// each joint matrix comes as the three rows of an affine matrix, and a vertex that no
// joint holds (weights summing to 0, or joints beyond the skin) stays as modelled.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
#if defined(MORPHED)
layout(location = 6) in vec3 aMorphPos0;
layout(location = 7) in vec3 aMorphNormal0;
layout(location = 8) in vec3 aMorphPos1;
layout(location = 9) in vec3 aMorphNormal1;
uniform vec2 uMorphWeights;
#endif
#if defined(SKINNED)
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat3x4 uJoints[64];
uniform int uJointCount;
#endif
#if defined(TEXTURED)
layout(location = 3) in vec2 aUv;
out vec2 vUv;
#endif
out vec3 vNormal;
out vec4 vColor;
void main() {
#if defined(MORPHED)
    vec3 p = aPos + uMorphWeights.x * aMorphPos0 + uMorphWeights.y * aMorphPos1;
    vec3 n = aNormal + uMorphWeights.x * aMorphNormal0 + uMorphWeights.y * aMorphNormal1;
#else
    vec3 p = aPos;
    vec3 n = aNormal;
#endif
#if defined(SKINNED)
    mat3x4 m = mat3x4(0.0);
    float sum = 0.0;
    for (int k = 0; k < 4; ++k) {
        int j = int(aJoints[k] + 0.5);
        float w = aWeights[k];
        if (w != 0.0 && j < uJointCount) {
            m += w * uJoints[j];
            sum += w;
        }
    }
    if (sum != 0.0) {
        p = vec4(p, 1.0) * m;
        n = vec4(n, 0.0) * m;
    }
#endif
    vNormal = uNormalMatrix * n;
    vColor = aColor;
#if defined(TEXTURED)
    vUv = aUv;
#endif
    gl_Position = uMvp * vec4(p, 1.0);
}
)";

// The light of every mesh program: the sun's direction and colour and the ambient light,
// on both sides of a face (a face seen from its back is lit as its back), then the
// unlit modes. TEXTURED tints the colour by the base colour texture first.
const char* kMeshFragment = R"(
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
#if defined(TEXTURED)
in vec2 vUv;
uniform sampler2D uTex;
#endif
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uMode;  // 0 lit, 1 unlit, 2 unlit premultiplied
out vec4 fragColor;
void main() {
    vec4 c = uColor * vColor;
#if defined(TEXTURED)
    c *= texture(uTex, vUv);
#endif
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

// A shadow's quad: its corners on the ground, each with where it lies in the ellipse
// (the rim at a distance of 1 from the middle) and the shadow's darkness.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aEllipse;
uniform mat4 uViewProjection;
out vec3 vEllipse;
void main() {
    vEllipse = aEllipse;
    gl_Position = uViewProjection * vec4(aPos, 1.0);
}
)";

const char* kShadowFragment = R"(
precision mediump float;
in vec3 vEllipse;
out vec4 fragColor;
void main() {
    float r = length(vEllipse.xy);
    // Past the rim the shadow is clear: those pixels stay as they are, without the cost
    // of blending them.
    if (r >= 1.0) {
        discard;
    }
    float a = vEllipse.z * (1.0 - smoothstep(0.0, 1.0, r));
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

const char* kUiVertex = R"(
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

// The interface's fragment shader, built once per kind of quad by the definitions put
// before it. Rounded corners work in window pixels and glyphs in atlas texels: at half
// precision (phone GPUs run mediump as 16-bit floats) both are off by a pixel or more, so
// highp.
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

GLuint Compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Throws, with the driver's log, if `shader` did not compile.
void RequireCompiled(GLuint shader) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        throw PlatformError(std::string("A renderer shader does not compile: ") + log);
    }
}

GLuint StartLink(GLuint vertex, GLuint fragment) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    return program;
}

// Throws, naming the shader that did not compile or with the link's log, if `program`
// did not link. Its shaders are checked only then: a program that links had them
// compiled, and each query is a wait.
void RequireLinked(GLuint program, GLuint vertex, GLuint fragment) {
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        RequireCompiled(vertex);
        RequireCompiled(fragment);
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        throw PlatformError(std::string("A renderer program does not link: ") + log);
    }
}

}  // namespace

RenderPrograms::RenderPrograms() {
    try {
        StartBuild();
    } catch (...) {
        Release();
        throw;
    }
}

void RenderPrograms::StartBuild() {
    // Every shader is compiled and every program linked before any status is asked: a
    // query waits until its program is built, and meanwhile the driver (a browser's GPU
    // process, on threads of its own with KHR_parallel_shader_compile) builds the others,
    // where asking after each one held the page's start for all of them in turn. The
    // statuses are asked in Finish, which a host may leave until the driver had time. The
    // interface's programs share one vertex shader.
    const auto compile = [this](GLenum type, const std::string& source) {
        shaders_.push_back(Compile(type, source.c_str()));
        return shaders_.back();
    };
    pending_.push_back({&mesh_.id, compile(GL_VERTEX_SHADER, Source("", kMeshVertex)),
                        compile(GL_FRAGMENT_SHADER, Source("", kMeshFragment))});
    const char* definitions[] = {"", "#define PICTURE\n", "#define GLYPHS\n", "#define ROUNDED\n",
                                 "#define ROUNDED\n#define PICTURE\n"};
    static_assert(std::size(definitions) == static_cast<size_t>(UiProgramKind::Count));
    const GLuint uiVertex = compile(GL_VERTEX_SHADER, Source("", kUiVertex));
    for (size_t kind = 0; kind < std::size(definitions); ++kind) {
        pending_.push_back({&ui_[kind].id, uiVertex,
                            compile(GL_FRAGMENT_SHADER, Source(definitions[kind], kUiFragment))});
    }
    // The models' four variants of the mesh program: bent by joints or not, textured or not.
    for (int variant = 0; variant < 4; ++variant) {
        const std::string defines = std::string("#define MORPHED\n") +
                                    ((variant & 2) != 0 ? "#define SKINNED\n" : "") +
                                    ((variant & 1) != 0 ? "#define TEXTURED\n" : "");
        pending_.push_back({&model_[static_cast<size_t>(variant)].id,
                            compile(GL_VERTEX_SHADER, Source(defines.c_str(), kMeshVertex)),
                            compile(GL_FRAGMENT_SHADER, Source(defines.c_str(), kMeshFragment))});
    }
    pending_.push_back({&shadow_.id, compile(GL_VERTEX_SHADER, Source("", kShadowVertex)),
                        compile(GL_FRAGMENT_SHADER, Source("", kShadowFragment))});
    for (const Pending& p : pending_) {
        *p.program = StartLink(p.vertex, p.fragment);
    }
}

void RenderPrograms::Finish() {
    if (pending_.empty()) {
        return;
    }
    try {
        for (const Pending& p : pending_) {
            RequireLinked(*p.program, p.vertex, p.fragment);
        }
    } catch (...) {
        Release();
        throw;
    }
    // The programs keep what they were linked from; the shaders go once they are checked
    // (a shader attached to a program is deleted with it).
    DeleteShaders();
    FindUniforms();
}

void RenderPrograms::DeleteShaders() {
    for (const GLuint shader : shaders_) {
        glDeleteShader(shader);
    }
    shaders_.clear();
    pending_.clear();
}

namespace {

void FindMeshUniforms(RenderPrograms::Mesh& program) {
    program.mvp = glGetUniformLocation(program.id, "uMvp");
    program.normalMatrix = glGetUniformLocation(program.id, "uNormalMatrix");
    program.color = glGetUniformLocation(program.id, "uColor");
    program.toLight = glGetUniformLocation(program.id, "uToLight");
    program.lightColor = glGetUniformLocation(program.id, "uLightColor");
    program.ambient = glGetUniformLocation(program.id, "uAmbient");
    program.mode = glGetUniformLocation(program.id, "uMode");
}

}  // namespace

void RenderPrograms::FindUniforms() {
    FindMeshUniforms(mesh_);
    for (Ui& program : ui_) {
        program.screen = glGetUniformLocation(program.id, "uScreen");
        program.tex = glGetUniformLocation(program.id, "uTex");
        program.rectMin = glGetUniformLocation(program.id, "uRectMin");
        program.rectMax = glGetUniformLocation(program.id, "uRectMax");
        program.radius = glGetUniformLocation(program.id, "uRadius");
        glUseProgram(program.id);
        glUniform1i(program.tex, 0);
    }
    for (Model& program : model_) {
        FindMeshUniforms(program);
        program.joints = glGetUniformLocation(program.id, "uJoints");
        program.jointCount = glGetUniformLocation(program.id, "uJointCount");
        program.morphWeights = glGetUniformLocation(program.id, "uMorphWeights");
        program.tex = glGetUniformLocation(program.id, "uTex");
        if (program.tex >= 0) {
            glUseProgram(program.id);
            glUniform1i(program.tex, 0);
        }
    }
    shadow_.viewProjection = glGetUniformLocation(shadow_.id, "uViewProjection");
}

RenderPrograms::~RenderPrograms() {
    Release();
}

void RenderPrograms::Release() {
    DeleteShaders();
    glDeleteProgram(mesh_.id);
    for (Model& program : model_) {
        glDeleteProgram(program.id);
        program.id = 0;
    }
    glDeleteProgram(shadow_.id);
    shadow_.id = 0;
    for (Ui& program : ui_) {
        glDeleteProgram(program.id);
        program.id = 0;
    }
    mesh_.id = 0;
}

void RenderPrograms::SetScreen(glm::ivec2 size) {
    for (const Ui& program : ui_) {
        glUseProgram(program.id);
        glUniform2f(program.screen, static_cast<float>(size.x), static_cast<float>(size.y));
    }
}

}  // namespace wf
