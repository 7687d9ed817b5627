// The scene pass: each item of the scene's list with its pipeline and uniforms.

#include "render/ScenePass.h"

#include <GLES3/gl3.h>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/MeshStore.h"
#include "render/PipelineState.h"
#include "render/RenderPrograms.h"
#include "render/SceneDrawList.h"

namespace wf {

ScenePass::ScenePass(const RenderPrograms& programs, PipelineState& state)
    : programs_(programs), state_(state) {
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    const GLsizei stride = SceneDrawList::kLineFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    // Lines have no normals: all of them face up.
    glDisableVertexAttribArray(1);
    glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

ScenePass::~ScenePass() {
    glDeleteBuffers(1, &lineVbo_);
    glDeleteVertexArrays(1, &lineVao_);
}

Pipeline ScenePass::PipelineFor(const SceneDrawItem& item, bool bare) const {
    Pipeline p;
    p.program = programs_.MeshProgram().id;
    p.depthTest = true;
    // Front faces wind clockwise in the engine's left-handed frame; a face seen from its
    // back is lit as its back (two-sided lighting).
    p.clockwiseFront = true;
    const bool blended = Blended(item.shading);
    p.depthWrite = !blended;
    // See-through meshes show their front faces only, so that a closed one does not blend
    // twice over what is behind it; opaque ones are drawn from both sides.
    p.cullBackFaces = blended && item.mesh.Valid();
    p.colorWrite = item.shading != SceneShading::Occlusion;
    if (!bare && item.shading == SceneShading::Premultiplied) {
        p.blend = BlendMode::Premultiplied;
    } else if (!bare && item.shading == SceneShading::Transparent) {
        p.blend = BlendMode::Alpha;
    }
    return p;
}

void ScenePass::Draw(const SceneDrawList& list, MeshStore& meshes, bool bare) {
    if (list.camera == nullptr || list.items.empty()) {
        return;
    }
    const RenderPrograms::Mesh& program = programs_.MeshProgram();
    Pipeline pipeline;
    pipeline.program = program.id;
    state_.Apply(pipeline);
    glUniform3fv(program.toLight, 1, glm::value_ptr(list.toLight));
    glUniform3fv(program.lightColor, 1, glm::value_ptr(list.lightColor));
    glUniform3fv(program.ambient, 1, glm::value_ptr(list.ambient));
    if (!list.lineVertices.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.lineVertices.size() * sizeof(float)),
                     list.lineVertices.data(), GL_STREAM_DRAW);
    }
    for (const SceneDrawItem& item : list.items) {
        const MeshStore::GpuMesh* mesh = item.mesh.Valid() ? meshes.Prepare(item.mesh) : nullptr;
        if (mesh == nullptr && item.lineCount == 0) {
            continue;
        }
        state_.Apply(PipelineFor(item, bare));
        const int mode = bare                                     ? 1
                         : item.shading == SceneShading::Lit      ? 0
                         : item.shading == SceneShading::Premultiplied ? 2
                                                                  : 1;
        glUniform1i(program.mode, mode);
        glUniform4fv(program.color, 1, glm::value_ptr(item.color));
        const glm::mat4 mvp = list.viewProjection * item.model;
        glUniformMatrix4fv(program.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
        glUniformMatrix3fv(program.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        if (mesh != nullptr) {
            glBindVertexArray(mesh->vao);
            glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
            glDrawElements(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr);
        } else {
            glBindVertexArray(lineVao_);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(item.lineFirst),
                         static_cast<GLsizei>(item.lineCount));
        }
    }
    glBindVertexArray(0);
    state_.Apply(Pipeline{});
}

}  // namespace wf
