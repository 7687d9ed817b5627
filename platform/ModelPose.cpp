/*
 * Builds a model's rest pose, mixes two poses and turns one node's part into a matrix. The four
 * arrays run parallel, indexed by node; Rest() and Blend() size them alike, and LocalMatrix()
 * relies on that, as it does no range check.
 */
#include "platform/ModelPose.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Model.h"

namespace wf {

ModelPose ModelPose::Rest(const Model& model) {
    ModelPose pose;
    const size_t n = model.nodes.size();
    pose.translations.resize(n);
    pose.rotations.resize(n);
    pose.scales.resize(n);
    pose.weights.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Model::Node& node = model.nodes[i];
        pose.translations[i] = node.translation;
        pose.rotations[i] = node.rotation;
        pose.scales[i] = node.scale;
        if (node.mesh >= 0 && static_cast<size_t>(node.mesh) < model.meshes.size()) {
            pose.weights[i] = model.meshes[static_cast<size_t>(node.mesh)].weights;
        }
    }
    return pose;
}

void ModelPose::Blend(const ModelPose& a, const ModelPose& b, float t, ModelPose& out) {
    t = std::clamp(t, 0.0f, 1.0f);
    const size_t n = std::min(a.translations.size(), b.translations.size());
    // `out` may be `a` or `b` itself, since each element is read before it is written.
    out.translations.resize(n);
    out.rotations.resize(n);
    out.scales.resize(n);
    out.weights.resize(n);
    for (size_t i = 0; i < n; ++i) {
        out.translations[i] = glm::mix(a.translations[i], b.translations[i], t);
        out.scales[i] = glm::mix(a.scales[i], b.scales[i], t);
        // Normalised linear mix on the near side: what two poses a fraction of a second
        // apart need, without slerp's cost.
        glm::quat rb = b.rotations[i];
        // A quaternion and its negative are the same rotation, so the flip changes only the path
        // between the poses.
        if (glm::dot(a.rotations[i], rb) < 0.0f) {
            rb = -rb;
        }
        const glm::quat q = a.rotations[i] * (1.0f - t) + rb * t;
        const float length = glm::length(q);
        // For unit inputs the flip keeps the length at about 0.707 or more, so the fallback serves
        // degenerate ones such as zero quaternions.
        out.rotations[i] = length > 1e-12f ? q / length : a.rotations[i];
        const auto& wa = a.weights[i];
        const auto& wb = b.weights[i];
        auto& w = out.weights[i];
        w.resize(std::min(wa.size(), wb.size()));
        for (size_t k = 0; k < w.size(); ++k) {
            w[k] = wa[k] + (wb[k] - wa[k]) * t;
        }
    }
}

glm::mat4 ModelPose::LocalMatrix(size_t node) const {
    // Scale acts first, then rotation, then translation: (1, 0, 0) scaled by 2, turned 90 degrees
    // about z and moved by (5, 0, 0) lands at (5, 2, 0).
    glm::mat4 m = glm::translate(glm::mat4(1.0f), translations[node]);
    m *= glm::mat4_cast(rotations[node]);
    return glm::scale(m, scales[node]);
}

}  // namespace wf
