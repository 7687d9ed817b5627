// The scene pass: each item of the scene's list with its pipeline and uniforms.

#include "render/ScenePass.h"

#include <GLES3/gl3.h>

#include <algorithm>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/AnimatedModel.h"
#include "render/MeshStore.h"
#include "render/PipelineState.h"
#include "render/RenderPrograms.h"
#include "render/SceneDrawList.h"
#include "render/TextureStore.h"

namespace wf {

static_assert(AnimatedModel::kGpuJointLimit == RenderPrograms::kMaxJoints);
static_assert(AnimatedModel::kGpuMorphTargetLimit == MeshStore::kMaxMorphTargets);

// The line ribbons: position xyz and colour rgba a vertex, without normals (all of them
// face up, a constant set where they are drawn).
ScenePass::ScenePass(const RenderPrograms& programs, PipelineState& state)
    : programs_(programs),
      state_(state),
      lines_({{MeshStore::kPosition, 3}, {MeshStore::kNormal, 0}, {MeshStore::kColor, 4}}) {}

Pipeline ScenePass::PipelineFor(const SceneDrawItem& item, unsigned program, bool bare) const {
    Pipeline p;
    p.program = program;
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

void ScenePass::Draw(const SceneDrawList& list, MeshStore& meshes, TextureStore& textures,
                     bool bare) {
    if (list.camera == nullptr || list.items.empty()) {
        return;
    }
    // A program keeps its uniforms between draws: each is sent when it differs from what
    // the program holds in this frame (most of a model's meshes share its transform, its
    // joints and its material's mode), and the light once a frame.
    for (Uniforms& u : uniforms_) {
        u = Uniforms{};
    }
    boundTexture_ = 0;
    if (!list.lineVertices.empty()) {
        lines_.Upload(list.lineVertices.data(), list.lineVertices.size());
    }
    // The attributes a vertex array leaves off read GL's constants, which are the
    // context's (a host may have changed them since the last frame): the meshes' colour
    // is white, and the lines' normal faces up.
    glVertexAttrib4f(MeshStore::kColor, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib3f(MeshStore::kNormal, 0.0f, 1.0f, 0.0f);
    for (const SceneDrawItem& item : list.items) {
        DrawItem(list, item, meshes, textures, bare);
    }
    glBindVertexArray(0);
    state_.Apply(Pipeline{});
}

void ScenePass::DrawItem(const SceneDrawList& list, const SceneDrawItem& item, MeshStore& meshes,
                         TextureStore& textures, bool bare) {
    const MeshStore::GpuMesh* mesh = item.mesh.Valid() ? meshes.Prepare(item.mesh) : nullptr;
    if (mesh == nullptr && item.lineCount == 0) {
        return;
    }
    // A model's mesh takes the variant that bends and textures it; every other mesh, and
    // the lines, the plain program.
    const bool skinned = mesh != nullptr && mesh->skinned && !item.joints.empty();
    const bool morphed = mesh != nullptr && mesh->morphTargets > 0 && !item.morphWeights.empty();
    const unsigned texture = !bare && mesh != nullptr && mesh->uvs && item.texture.Valid()
                                 ? textures.Prepare(item.texture)
                                 : 0;
    const bool model = skinned || morphed || texture != 0;
    const RenderPrograms::Mesh& program =
        model ? programs_.ModelProgram(skinned, texture != 0) : programs_.MeshProgram();
    state_.Apply(PipelineFor(item, program.id, bare));
    Uniforms& held = uniforms_[model ? 1 + (skinned ? 2 : 0) + (texture != 0 ? 1 : 0) : 0];
    SetCommon(program, held, list, item, bare);
    if (model) {
        const auto& variant = static_cast<const RenderPrograms::Model&>(program);
        glm::vec2 weights(0.0f);
        for (size_t t = 0; t < item.morphWeights.size() && t < 2; ++t) {
            weights[static_cast<int>(t)] = item.morphWeights[t];
        }
        if (held.morphWeights != weights) {
            glUniform2fv(variant.morphWeights, 1, glm::value_ptr(weights));
            held.morphWeights = weights;
        }
        // The joints of one frame stay where the animating component keeps them until the
        // frame is drawn: the same span holds the same matrices.
        if (skinned && (held.joints.data() != item.joints.data() ||
                        held.joints.size() != item.joints.size())) {
            UploadJoints(variant, item.joints);
            held.joints = item.joints;
        }
        // Prepare leaves a texture it uploads bound; being new, it is never the one
        // remembered, so it is bound here again and the record stays true.
        if (texture != 0 && texture != boundTexture_) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture);
            boundTexture_ = texture;
        }
    }
    if (mesh != nullptr) {
        glBindVertexArray(mesh->vao);
        glDrawElements(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr);
    } else {
        lines_.Bind();
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(item.lineFirst),
                     static_cast<GLsizei>(item.lineCount));
    }
}

void ScenePass::SetCommon(const RenderPrograms::Mesh& program, Uniforms& held,
                          const SceneDrawList& list, const SceneDrawItem& item, bool bare) {
    if (!held.light) {
        glUniform3fv(program.toLight, 1, glm::value_ptr(list.toLight));
        glUniform3fv(program.lightColor, 1, glm::value_ptr(list.lightColor));
        glUniform3fv(program.ambient, 1, glm::value_ptr(list.ambient));
        held.light = true;
    }
    const int mode = bare                                          ? 1
                     : item.shading == SceneShading::Lit           ? 0
                     : item.shading == SceneShading::Premultiplied ? 2
                                                                   : 1;
    if (held.mode != mode) {
        glUniform1i(program.mode, mode);
        held.mode = mode;
    }
    if (held.color != item.color) {
        glUniform4fv(program.color, 1, glm::value_ptr(item.color));
        held.color = item.color;
    }
    if (held.model != item.model) {
        const glm::mat4 mvp = list.viewProjection * item.model;
        glUniformMatrix4fv(program.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
        glUniformMatrix3fv(program.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        held.model = item.model;
    }
}

void ScenePass::UploadJoints(const RenderPrograms::Model& program,
                             std::span<const glm::mat4> joints) {
    // Each joint as the three rows of its affine part; joints past the program's array are
    // left out (the vertices that name them stay as modelled, as on the CPU).
    const size_t count = std::min(joints.size(), static_cast<size_t>(RenderPrograms::kMaxJoints));
    jointRows_.resize(count * 12);
    for (size_t j = 0; j < count; ++j) {
        const glm::mat4& m = joints[j];
        float* row = &jointRows_[j * 12];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                row[r * 4 + c] = m[c][r];
            }
        }
    }
    glUniformMatrix3x4fv(program.joints, static_cast<GLsizei>(count), GL_FALSE, jointRows_.data());
    glUniform1i(program.jointCount, static_cast<GLint>(count));
}

}  // namespace wf
