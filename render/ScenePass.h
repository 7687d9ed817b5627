#pragma once

// Draws the scene's draw list over the backdrop: meshes and line ribbons lit by the sun
// and the ambient light through the camera, with depth, each item with the pipeline its
// shading needs. Owns the buffer the frame's line ribbons stream through.

namespace wf {

class MeshStore;
class PipelineState;
class RenderPrograms;
struct SceneDrawList;
struct SceneDrawItem;
struct Pipeline;

class ScenePass {
  public:
    ScenePass(const RenderPrograms& programs, PipelineState& state);
    ~ScenePass();
    ScenePass(const ScenePass&) = delete;
    ScenePass& operator=(const ScenePass&) = delete;

    // `bare`: every item in its flat colour, unlit and unblended.
    void Draw(const SceneDrawList& list, MeshStore& meshes, bool bare);

  private:
    Pipeline PipelineFor(const SceneDrawItem& item, bool bare) const;

    const RenderPrograms& programs_;
    PipelineState& state_;
    unsigned lineVao_ = 0, lineVbo_ = 0;
};

}  // namespace wf
