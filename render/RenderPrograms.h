#pragma once

// The renderer's shader programs and where their uniforms are: one for the scene's meshes
// and lines, its variants for models (bent by joints and morph targets, textured), one for
// the ground's shadows, and one for each kind of interface quad, so that no pixel pays for
// a step its quad has no use for (llvmpipe runs both sides of a branch). Compiled once,
// with a GL context current; owns the programs. Made, the programs are being built; Finish
// waits for them and must come before any is used.

#include <vector>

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
    // The mesh program's variants for models: morph targets always, with joints bending
    // the vertices (SKINNED) and a base colour texture (TEXTURED) where the item has them.
    struct Model : Mesh {
        int joints = -1, jointCount = -1, morphWeights = -1, tex = -1;
    };
    // Soft shadows on the ground: ellipses whose darkness fades from the middle.
    struct Shadow {
        unsigned id = 0;
        int viewProjection = -1;
    };
    struct Ui {
        unsigned id = 0;
        int screen = -1, tex = -1, rectMin = -1, rectMax = -1, radius = -1;
    };

    RenderPrograms();  // starts compiling and linking every program
    ~RenderPrograms();
    // Waits until every program is built and finds its uniforms; at once when done before.
    // Throws PlatformError naming what does not compile or link (the programs are gone then).
    void Finish();
    bool Finished() const { return pending_.empty(); }
    RenderPrograms(const RenderPrograms&) = delete;
    RenderPrograms& operator=(const RenderPrograms&) = delete;

    const Mesh& MeshProgram() const { return mesh_; }
    const Model& ModelProgram(bool skinned, bool textured) const {
        return model_[(skinned ? 2 : 0) + (textured ? 1 : 0)];
    }
    const Shadow& ShadowProgram() const { return shadow_; }
    // The joints one draw of a skinned mesh takes: as rows of affine matrices, 3 uniform
    // vectors each, within the 256 that WebGL2 promises a vertex shader.
    static constexpr int kMaxJoints = 64;
    const Ui& UiProgram(UiProgramKind kind) const { return ui_[static_cast<int>(kind)]; }
    // Sets the frame's size in the interface's programs, which keep it from frame to frame
    // (a uniform set at every draw costs the driver a new copy of the program's constants).
    // Leaves another program current.
    void SetScreen(glm::ivec2 size);

  private:
    struct Pending {
        unsigned* program;
        unsigned vertex;
        unsigned fragment;
    };
    void StartBuild();
    void DeleteShaders();
    // Each program's uniforms, once every program has linked.
    void FindUniforms();
    void Release();

    Mesh mesh_;
    Model model_[4];
    Shadow shadow_;
    Ui ui_[static_cast<int>(UiProgramKind::Count)];
    // Until Finish: the programs not yet checked and every shader they are linked from.
    std::vector<Pending> pending_;
    std::vector<unsigned> shaders_;
};

}  // namespace wf
