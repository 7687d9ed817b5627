/*
 * Turns node world matrices into one matrix per joint, in joint order.
 */
#include "platform/Skin.h"

namespace wf {

void Skin::JointMatrices(std::span<const glm::mat4> world, const glm::mat4& meshWorld,
                         std::vector<glm::mat4>& out) const {
    const glm::mat4 toMesh = glm::inverse(meshWorld);
    out.resize(joints.size());
    for (size_t j = 0; j < joints.size(); ++j) {
        // A negative index wraps to a huge value here, so the range check below also catches it
        // and yields identity.
        const auto node = static_cast<size_t>(joints[j]);
        const glm::mat4 bind = j < inverseBindMatrices.size() ? inverseBindMatrices[j]
                                                               : glm::mat4(1.0f);
        out[j] = node < world.size() ? toMesh * world[node] * bind : glm::mat4(1.0f);
    }
}

}  // namespace wf
