#pragma once

// Draws the scene's draw list over the backdrop: meshes and line ribbons lit by the sun
// and the ambient light through the camera, with depth, each item with the pipeline its
// shading needs. A model's mesh is bent on the GPU by the item's joint matrices and morph
// weights, and tinted by its texture. Owns the buffer the frame's line ribbons stream
// through.

#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "render/RenderPrograms.h"
#include "render/VertexStream.h"

namespace wf {

class MeshStore;
class PipelineState;
class TextureStore;
struct SceneDrawList;
struct SceneDrawItem;
struct Pipeline;

class ScenePass {
  public:
    ScenePass(const RenderPrograms& programs, PipelineState& state);
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    // `bare`: every item in its flat colour, unlit and unblended.
    void Draw(const SceneDrawList& list, MeshStore& meshes, TextureStore& textures, bool bare);

  private:
    Pipeline PipelineFor(const SceneDrawItem& item, unsigned program, bool bare) const;
    // What a program's uniforms hold in the frame being drawn.
    struct Uniforms {
        bool light = false;
        std::optional<int> mode;
        std::optional<glm::vec4> color;
        std::optional<glm::mat4> model;  // the transform mvp and the normal matrix come from
        std::optional<glm::vec2> morphWeights;
        std::span<const glm::mat4> joints;
    };

    void DrawItem(const SceneDrawList& list, const SceneDrawItem& item, MeshStore& meshes,
                  TextureStore& textures, bool bare);
    // The light, the shading mode, the colour and the transforms.
    void SetCommon(const RenderPrograms::Mesh& program, Uniforms& held, const SceneDrawList& list,
                   const SceneDrawItem& item, bool bare);
    void UploadJoints(const RenderPrograms::Model& program, std::span<const glm::mat4> joints);

    const RenderPrograms& programs_;
    PipelineState& state_;
    VertexStream lines_;
    std::vector<float> jointRows_;  // the joint matrices as the skinned program takes them
    Uniforms uniforms_[5];          // the plain program's, then the model variants'
    unsigned boundTexture_ = 0;     // on texture unit 0 in this pass
};

}  // namespace wf
