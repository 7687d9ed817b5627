// The renderer's shaders, compiled and linked once, and their uniforms' locations.

#include "render/RenderPrograms.h"

#include <GLES3/gl3.h>

#include <iterator>
#include <string>

#include "platform/PlatformError.h"

namespace wf {

namespace {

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
        Build();
    } catch (...) {
        // The programs linked before the one that failed are not left behind.
        Release();
        throw;
    }
}

void RenderPrograms::Build() {
    // Every shader is compiled and every program linked before any status is asked: a
    // query waits until its program is built, and meanwhile the driver (a browser's GPU
    // process, on threads of its own with KHR_parallel_shader_compile) builds the others,
    // where asking after each one held the page's start for all of them in turn. The
    // interface's programs share one vertex shader.
    const char* definitions[] = {"", "#define PICTURE\n", "#define GLYPHS\n", "#define ROUNDED\n",
                                 "#define ROUNDED\n#define PICTURE\n"};
    static_assert(std::size(definitions) == static_cast<size_t>(UiProgramKind::Count));
    const GLuint meshVertex = Compile(GL_VERTEX_SHADER, kMeshVertex);
    const GLuint meshFragment = Compile(GL_FRAGMENT_SHADER, kMeshFragment);
    const GLuint uiVertex = Compile(GL_VERTEX_SHADER, kUiVertex);
    GLuint uiFragments[std::size(definitions)] = {};
    for (size_t kind = 0; kind < std::size(definitions); ++kind) {
        const std::string fragment =
            std::string("#version 300 es\n") + definitions[kind] + kUiFragment;
        uiFragments[kind] = Compile(GL_FRAGMENT_SHADER, fragment.c_str());
    }
    mesh_.id = StartLink(meshVertex, meshFragment);
    for (size_t kind = 0; kind < std::size(definitions); ++kind) {
        ui_[kind].id = StartLink(uiVertex, uiFragments[kind]);
    }
    // The programs keep what they were linked from; the shaders go once they are checked
    // (a shader attached to a program is deleted with it).
    const auto deleteShaders = [&] {
        glDeleteShader(meshVertex);
        glDeleteShader(meshFragment);
        glDeleteShader(uiVertex);
        for (const GLuint shader : uiFragments) {
            glDeleteShader(shader);
        }
    };
    try {
        RequireLinked(mesh_.id, meshVertex, meshFragment);
        for (size_t kind = 0; kind < std::size(definitions); ++kind) {
            RequireLinked(ui_[kind].id, uiVertex, uiFragments[kind]);
        }
    } catch (...) {
        deleteShaders();
        throw;
    }
    deleteShaders();

    mesh_.mvp = glGetUniformLocation(mesh_.id, "uMvp");
    mesh_.normalMatrix = glGetUniformLocation(mesh_.id, "uNormalMatrix");
    mesh_.color = glGetUniformLocation(mesh_.id, "uColor");
    mesh_.toLight = glGetUniformLocation(mesh_.id, "uToLight");
    mesh_.lightColor = glGetUniformLocation(mesh_.id, "uLightColor");
    mesh_.ambient = glGetUniformLocation(mesh_.id, "uAmbient");
    mesh_.mode = glGetUniformLocation(mesh_.id, "uMode");
    for (Ui& program : ui_) {
        program.screen = glGetUniformLocation(program.id, "uScreen");
        program.tex = glGetUniformLocation(program.id, "uTex");
        program.rectMin = glGetUniformLocation(program.id, "uRectMin");
        program.rectMax = glGetUniformLocation(program.id, "uRectMax");
        program.radius = glGetUniformLocation(program.id, "uRadius");
        glUseProgram(program.id);
        glUniform1i(program.tex, 0);
    }
}

RenderPrograms::~RenderPrograms() {
    Release();
}

void RenderPrograms::Release() {
    glDeleteProgram(mesh_.id);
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
