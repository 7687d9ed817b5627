#pragma once

// Draws the flat pieces the backdrop and the interface are made of: quads (plain, with a
// picture, rounded, turned), the backdrop's gradient and a label's glyph quads, in window
// pixels through the interface's programs, clipped by the scissor. Owns the vertex buffer
// they stream through.

#include <vector>

#include <glm/glm.hpp>

#include "platform/UiLayout.h"
#include "render/VertexStream.h"

namespace wf {

class PipelineState;
class RenderPrograms;

class QuadPainter {
  public:
    struct Quad {
        UiBox box;
        UiBox clip;
        glm::vec4 color{1.0f};
        float radius = 0.0f;
        unsigned texture = 0;  // a GL texture; 0 draws the colour alone
        glm::vec2 uvMin{0.0f};
        glm::vec2 uvMax{1.0f};
        float angleDegrees = 0.0f;  // turned about its centre, then with square corners
        // The texture has no transparent pixel (no blending is needed where the quad is
        // opaque and square too).
        bool opaqueTexture = false;
    };

    QuadPainter(const RenderPrograms& programs, PipelineState& state);
    QuadPainter(const QuadPainter&) = delete;
    QuadPainter& operator=(const QuadPainter&) = delete;

    // The frame's size (for the scissor), and whether it is drawn bare: every piece in its
    // flat colour, without textures, rounding or blending.
    void BeginFrame(glm::ivec2 size, bool bare);
    // Whether it drew anything (nothing for a quad that is empty, clipped away or clear).
    bool Draw(const Quad& quad);
    void DrawGradient(glm::vec4 top, glm::vec4 bottom);
    // Glyph quads (position xy, atlas uv, colour rgba a vertex) from `atlas`.
    void DrawGlyphs(const std::vector<float>& vertices, const UiBox& clip, unsigned atlas);
    // Sets the default pipeline again: a pass that drew with the painter ends here.
    void EndPass();

  private:
    // Splits a quad into the pixels it covers whole (plain_) and its rounded corners and
    // edges (edges_).
    void Split(const Quad& quad, float radius);
    glm::ivec4 ScissorBox(const UiBox& clip) const;

    const RenderPrograms& programs_;
    PipelineState& state_;
    VertexStream vertices_;  // position xy, uv, colour rgba a vertex
    glm::ivec2 size_{1, 1};
    bool bare_ = false;
    std::vector<float> plain_;
    std::vector<float> edges_;
};

}  // namespace wf
