#pragma once

// Draws the scene list's ground shadows between the backdrop and the scene: each a soft
// dark ellipse on the ground, blended over what the backdrop left, without depth, so that
// the models drawn after stand on them. Owns the buffer the quads stream through.

#include <cstddef>
#include <vector>

#include "render/VertexStream.h"

namespace wf {

class PipelineState;
class RenderPrograms;
struct SceneDrawList;

class ShadowPass {
  public:
    ShadowPass(const RenderPrograms& programs, PipelineState& state);
    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;

    // `bare`: no shadows (the scene's flat colours alone).
    void Draw(const SceneDrawList& list, bool bare);

    // Each vertex: position xyz on the ground, then where it lies in the ellipse (x, y from
    // -1 to 1) and the shadow's darkness.
    static constexpr size_t kFloats = 6;
    // The two triangles of each shadow of the list, appended to `out`.
    static void Quads(const SceneDrawList& list, std::vector<float>& out);

  private:
    const RenderPrograms& programs_;
    PipelineState& state_;
    VertexStream vertices_;
    std::vector<float> quads_;  // the frame's shadows, as vertices_ takes them
};

}  // namespace wf
