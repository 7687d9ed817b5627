#pragma once

// What a draw needs of GL besides its vertices: the program, blending, depth, culling,
// colour writes and the scissor, as a small description (Pipeline), and the one place
// that sets GL to it (PipelineState). Every pass draws through descriptions and ends on
// the default one, so that no pass leaves state behind for the next.

#include <cstdint>

#include <glm/glm.hpp>

namespace wf {

enum class BlendMode : uint8_t {
    Off,
    Alpha,          // straight alpha: colour by its alpha, the frame's alpha kept as coverage
    Premultiplied,  // colour already multiplied by its alpha
};

struct Pipeline {
    unsigned program = 0;
    BlendMode blend = BlendMode::Off;
    bool depthTest = false;  // less than or equal
    bool depthWrite = true;
    bool colorWrite = true;
    bool cullBackFaces = false;
    // Front faces wind clockwise (the engine's left-handed frame) rather than GL's way.
    bool clockwiseFront = false;
    bool scissor = false;
    glm::ivec4 scissorBox{0};  // x, y, width, height; with `scissor`
};

class PipelineState {
  public:
    // Sets what differs from the pipeline last applied.
    void Apply(const Pipeline& pipeline);
    // Sets every part to the default pipeline whatever GL holds (at the start of a frame,
    // as others may have changed GL between frames), and forgets the current program.
    void Reset();

  private:
    void SetBlend(BlendMode mode);

    Pipeline current_;
    // The blend function last set: switching blending off keeps it.
    BlendMode function_ = BlendMode::Off;
    // The scissor box last set (GL keeps it while the test is off); none yet at -1.
    glm::ivec4 scissorBox_{-1};
};

}  // namespace wf
