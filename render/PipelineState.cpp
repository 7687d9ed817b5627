// Setting GL to a pipeline description, changing only what differs.

#include "render/PipelineState.h"

#include <GLES3/gl3.h>

namespace wf {

namespace {

// Keeps a record of what GL was last set to and sends only the differences. Reset sets everything
// without looking at the record and has to run once other code may have changed GL, since Apply
// trusts the record blindly. The blend function and scissor box are remembered apart from the
// current pipeline, because GL holds on to both while their tests are off.
void Enable(GLenum capability, bool on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

}  // namespace

void PipelineState::Reset() {
    const Pipeline defaults;
    glUseProgram(defaults.program);
    Enable(GL_BLEND, false);
    Enable(GL_DEPTH_TEST, defaults.depthTest);
    // The depth function and the culled face are set here alone; Apply counts on them staying so.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(defaults.depthWrite ? GL_TRUE : GL_FALSE);
    const GLboolean color = defaults.colorWrite ? GL_TRUE : GL_FALSE;
    glColorMask(color, color, color, color);
    Enable(GL_CULL_FACE, defaults.cullBackFaces);
    glCullFace(GL_BACK);
    glFrontFace(defaults.clockwiseFront ? GL_CW : GL_CCW);
    Enable(GL_SCISSOR_TEST, defaults.scissor);
    current_ = defaults;
    // Off stands for no known function, so the next blending draw sets its own.
    function_ = BlendMode::Off;
    scissorBox_ = glm::ivec4(-1);
}

void PipelineState::SetBlend(BlendMode mode) {
    if (mode == BlendMode::Off) {
        glDisable(GL_BLEND);
        return;
    }
    // Reads the old blend mode, so Apply must call this before it overwrites current_.
    if (current_.blend == BlendMode::Off) {
        glEnable(GL_BLEND);
    }
    // Going Alpha, Off, Alpha sends the function once.
    if (mode != function_) {
        if (mode == BlendMode::Premultiplied) {
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            // Alpha has its own source factor of one: 0.5 drawn over an opaque 1 gives 0.5 + 0.5 =
            // 1, where the colour's factor would leave 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        }
        function_ = mode;
    }
}

void PipelineState::Apply(const Pipeline& p) {
    Pipeline& c = current_;
    if (p.program != c.program) {
        glUseProgram(p.program);
    }
    if (p.blend != c.blend) {
        SetBlend(p.blend);
    }
    if (p.depthTest != c.depthTest) {
        Enable(GL_DEPTH_TEST, p.depthTest);
    }
    if (p.depthWrite != c.depthWrite) {
        glDepthMask(p.depthWrite ? GL_TRUE : GL_FALSE);
    }
    if (p.colorWrite != c.colorWrite) {
        const GLboolean color = p.colorWrite ? GL_TRUE : GL_FALSE;
        glColorMask(color, color, color, color);
    }
    if (p.cullBackFaces != c.cullBackFaces) {
        Enable(GL_CULL_FACE, p.cullBackFaces);
    }
    if (p.clockwiseFront != c.clockwiseFront) {
        glFrontFace(p.clockwiseFront ? GL_CW : GL_CCW);
    }
    if (p.scissor != c.scissor) {
        Enable(GL_SCISSOR_TEST, p.scissor);
    }
    // Compared with the box GL holds, not with the last pipeline's, which may have had scissoring
    // off and a box never sent.
    if (p.scissor && p.scissorBox != scissorBox_) {
        glScissor(p.scissorBox.x, p.scissorBox.y, p.scissorBox.z, p.scissorBox.w);
        scissorBox_ = p.scissorBox;
    }
    // Last, as all the comparisons above need the old values.
    c = p;
}

}  // namespace wf
