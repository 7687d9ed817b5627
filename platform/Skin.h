#pragma once

#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace wf {

// The joints that bend a skinned mesh: model nodes, each with the inverse of its world
// matrix in the pose the mesh was modelled in (the bind pose).
class Skin {
  public:
    std::string name;
    std::vector<int> joints;                      // node indices
    std::vector<glm::mat4> inverseBindMatrices;  // one per joint

    // The joint matrices of a frame: for joint j, inverse(meshWorld) * world[joints[j]] *
    // inverseBindMatrices[j], so that a vertex bent by them lands in the space of the mesh's
    // node (whose own transform then places it, as for any mesh). `world` holds every
    // node's world matrix.
    void JointMatrices(std::span<const glm::mat4> world, const glm::mat4& meshWorld,
                       std::vector<glm::mat4>& out) const;
};

}  // namespace wf
