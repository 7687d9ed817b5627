#pragma once

#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Mesh.h"

namespace wf {

// Bends a mesh on the CPU the way the renderer's skinning does it on the GPU: first the
// morph targets at their weights are added to the positions and normals, then each vertex
// is moved by the weighted sum of its four joints' matrices. This is the reference the GPU
// path is checked against, and it feeds the existing mesh path until that path skins.
class Skinning {
  public:
    // `joints` empty (or a mesh without joints): morph targets only. Weights beyond the
    // mesh's targets are ignored, missing ones count as 0. A vertex whose joint weights sum
    // to 0, or that names a joint beyond `joints`, keeps that influence out.
    static void Apply(const Mesh& mesh, std::span<const glm::mat4> joints,
                      std::span<const float> weights, std::vector<glm::vec3>& positions,
                      std::vector<glm::vec3>& normals);
};

}  // namespace wf
