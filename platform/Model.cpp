/*
 * Answers lookups over a model's data and turns local matrices into world matrices. The name
 * searches are linear, and an index or clip search returns the first match. Drawn triangles are
 * counted through the nodes that MeshNodes() accepts, not through the mesh list.
 */
#include "platform/Model.h"

#include <algorithm>

namespace wf {

int Model::ModelMesh::TargetIndex(std::string_view target) const {
    for (size_t i = 0; i < targetNames.size(); ++i) {
        if (targetNames[i] == target) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const AnimationClip* Model::FindClip(std::string_view name) const {
    for (const AnimationClip& clip : clips) {
        if (clip.name == name) {
            return &clip;
        }
    }
    return nullptr;
}

std::vector<int> Model::MeshNodes() const {
    std::vector<int> out;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].mesh >= 0 && static_cast<size_t>(nodes[i].mesh) < meshes.size()) {
            out.push_back(static_cast<int>(i));
        }
    }
    return out;
}

bool Model::HasMorphTarget(std::string_view name) const {
    return std::any_of(meshes.begin(), meshes.end(),
                       [&](const ModelMesh& mesh) { return mesh.TargetIndex(name) >= 0; });
}

// Counts per showing node: a 100-triangle mesh shown by two nodes adds 200. MeshNodes() has
// already checked the mesh indices.
size_t Model::TriangleCount() const {
    size_t count = 0;
    for (const int node : MeshNodes()) {
        for (const Primitive& p : meshes[static_cast<size_t>(nodes[static_cast<size_t>(node)].mesh)]
                                      .primitives) {
            count += p.mesh ? p.mesh->TriangleCount() : 0;
        }
    }
    return count;
}

void Model::WorldMatrices(std::span<const glm::mat4> local, std::vector<glm::mat4>& world) const {
    // `local` must not view the storage of `world`, which is overwritten here before `local` is
    // read.
    world.assign(nodes.size(), glm::mat4(1.0f));
    for (const int index : order) {
        const auto i = static_cast<size_t>(index);
        // A negative index turns huge in the cast and is skipped too; skipped nodes keep the
        // identity.
        if (i >= nodes.size() || i >= local.size()) {
            continue;
        }
        const int parent = nodes[i].parent;
        world[i] = parent >= 0 ? world[static_cast<size_t>(parent)] * local[i] : local[i];
    }
}

}  // namespace wf
