/*
 * Rebuilds the posed vertices from the mesh's modelled shape on each call, so nothing carries over
 * from an earlier pose. Morph deltas go in first and the joint matrices then act on the morphed
 * result; a mesh without matching joint data leaves after the morph step. Normals follow the same
 * path.
 */
#include "platform/Skinning.h"

#include <algorithm>

namespace wf {

void Skinning::Apply(const Mesh& mesh, std::span<const glm::mat4> joints,
                     std::span<const float> weights, std::vector<glm::vec3>& positions,
                     std::vector<glm::vec3>& normals) {
    const auto& base = mesh.Vertices();
    const auto& baseNormals = mesh.Normals();
    const size_t n = base.size();
    // Without exactly one normal per vertex, the normals output comes back empty.
    const bool hasNormals = baseNormals.size() == n;
    positions.assign(base.begin(), base.end());
    if (hasNormals) {
        normals.assign(baseNormals.begin(), baseNormals.end());
    } else {
        normals.clear();
    }

    const auto& targets = mesh.MorphTargets();
    for (size_t t = 0; t < targets.size() && t < weights.size(); ++t) {
        const float w = weights[t];
        if (w == 0.0f) {
            continue;
        }
        const auto& target = targets[t];
        for (size_t i = 0; i < n && i < target.positions.size(); ++i) {
            positions[i] += w * target.positions[i];
        }
        if (hasNormals) {
            for (size_t i = 0; i < n && i < target.normals.size(); ++i) {
                normals[i] += w * target.normals[i];
            }
        }
    }

    const auto& vertexJoints = mesh.Joints();
    const auto& vertexWeights = mesh.Weights();
    if (joints.empty() || vertexJoints.size() != n || vertexWeights.size() != n) {
        // Added deltas change a normal's length: (0,1,0) plus 0.75 of (1,0,0) measures 1.25, hence
        // the rescale.
        if (hasNormals && !targets.empty()) {
            for (auto& normal : normals) {
                const float length = glm::length(normal);
                normal = length > 0.0f ? normal / length : normal;
            }
        }
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        // Starts at zero because it is a sum: weights 0.75 and 0.25 on joints that shift x by 2
        // and 4 shift the vertex by 2.5.
        glm::mat4 m(0.0f);
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float w = vertexWeights[i][k];
            const size_t j = vertexJoints[i][k];
            if (w != 0.0f && j < joints.size()) {
                m += w * joints[j];
                sum += w;
            }
        }
        if (sum == 0.0f) {
            continue;  // no joint holds it: it stays as modelled
        }
        positions[i] = glm::vec3(m * glm::vec4(positions[i], 1.0f));
        if (hasNormals) {
            // The inverse transpose keeps normals at right angles to a surface that a
            // joint scales unevenly.
            const glm::vec3 bent = glm::transpose(glm::inverse(glm::mat3(m))) * normals[i];
            const float length = glm::length(bent);
            // A zero or NaN length fails the test and keeps the unbent normal.
            normals[i] = length > 0.0f ? bent / length : normals[i];
        }
    }
}

}  // namespace wf
