// The ground shadows: one blended quad per shadow of the scene's list.

#include "render/ShadowPass.h"

#include <GLES3/gl3.h>

#include <glm/gtc/type_ptr.hpp>

#include "render/PipelineState.h"
#include "render/RenderPrograms.h"
#include "render/SceneDrawList.h"

namespace wf {

namespace {

// Raised off the ground a little, so that a ground drawn at the same height later does not
// flicker against it where depth is tested.
constexpr float kLift = 0.002f;

}  // namespace

ShadowPass::ShadowPass(const RenderPrograms& programs, PipelineState& state)
    : programs_(programs), state_(state), vertices_({{0, 3}, {1, 3}}) {}

void ShadowPass::Quads(const SceneDrawList& list, std::vector<float>& out) {
    for (const SceneShadow& s : list.shadows) {
        const glm::vec3 along = s.along * s.length;
        const glm::vec3 across = glm::vec3(-s.along.z, 0.0f, s.along.x) * s.width;
        const glm::vec3 center = s.center + glm::vec3(0.0f, kLift, 0.0f);
        auto corner = [&](float u, float v) {
            const glm::vec3 p = center + along * u + across * v;
            out.insert(out.end(), {p.x, p.y, p.z, u, v, s.strength});
        };
        corner(-1, -1);
        corner(1, -1);
        corner(1, 1);
        corner(-1, -1);
        corner(1, 1);
        corner(-1, 1);
    }
}

void ShadowPass::Draw(const SceneDrawList& list, bool bare) {
    if (bare || list.camera == nullptr || list.shadows.empty()) {
        return;
    }
    quads_.clear();
    Quads(list, quads_);
    const RenderPrograms::Shadow& program = programs_.ShadowProgram();
    Pipeline pipeline;
    pipeline.program = program.id;
    pipeline.blend = BlendMode::Alpha;
    pipeline.depthWrite = false;
    state_.Apply(pipeline);
    glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, glm::value_ptr(list.viewProjection));
    vertices_.Upload(quads_.data(), quads_.size());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads_.size() / kFloats));
    glBindVertexArray(0);
    state_.Apply(Pipeline{});
}

}  // namespace wf
