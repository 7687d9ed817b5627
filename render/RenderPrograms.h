#pragma once

// The renderer's shader programs and where their uniforms are: one for the scene's meshes
// and lines, and one for each kind of interface quad, so that no pixel pays for a step its
// quad has no use for (llvmpipe runs both sides of a branch). Compiled once, with a GL
// context current; owns the programs.

#include <glm/glm.hpp>

namespace wf {

enum class UiProgramKind { Plain, Picture, Glyphs, RoundedPlain, RoundedPicture, Count };

class RenderPrograms {
  public:
    struct Mesh {
        unsigned id = 0;
        int mvp = -1, normalMatrix = -1, color = -1, toLight = -1, lightColor = -1, ambient = -1,
            mode = -1;
    };
    struct Ui {
        unsigned id = 0;
        int screen = -1, tex = -1, rectMin = -1, rectMax = -1, radius = -1;
    };

    RenderPrograms();  // throws PlatformError naming what does not compile or link
    ~RenderPrograms();
    RenderPrograms(const RenderPrograms&) = delete;
    RenderPrograms& operator=(const RenderPrograms&) = delete;

    const Mesh& MeshProgram() const { return mesh_; }
    const Ui& UiProgram(UiProgramKind kind) const { return ui_[static_cast<int>(kind)]; }
    // Sets the frame's size in the interface's programs, which keep it from frame to frame
    // (a uniform set at every draw costs the driver a new copy of the program's constants).
    // Leaves another program current.
    void SetScreen(glm::ivec2 size);

  private:
    void Build();
    void Release();

    Mesh mesh_;
    Ui ui_[static_cast<int>(UiProgramKind::Count)];
};

}  // namespace wf
