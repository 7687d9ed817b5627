#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace wf {

class Model;

// The local transform of each node of a model and the morph target weights of each
// node's mesh, as an animation leaves them in one frame.
class ModelPose {
  public:
    std::vector<glm::vec3> translations;
    std::vector<glm::quat> rotations;
    std::vector<glm::vec3> scales;
    std::vector<std::vector<float>> weights;  // per node; empty for a node without morph targets

    // The model as it stands without animation.
    static ModelPose Rest(const Model& model);
    // The mix of two poses of the same model: `t` 0 gives `a`, 1 gives `b`. Rotations take
    // the shorter way.
    static void Blend(const ModelPose& a, const ModelPose& b, float t, ModelPose& out);

    glm::mat4 LocalMatrix(size_t node) const;
};

}  // namespace wf
