/*
 * Stores a mesh's arrays and stamps each change with a number from one process-wide counter. UVs()
 * and Bounds() compare the mesh's current stamp with the one their last result was built at to
 * decide whether to rebuild. Both write mutable caches from const methods, so threads reading one
 * mesh at the same time need a lock around it.
 */
#include "platform/Mesh.h"

#include <atomic>

namespace wf {

uint64_t Mesh::NextStamp() {
    // Counting starts at 1 because 0 in uvsVersion_ and boundsVersion_ means nothing was built
    // yet. Relaxed order is enough, as only uniqueness matters.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    vertices_ = std::move(vertices);
    Touch();
}

void Mesh::SetTriangles(std::vector<int> triangles) {
    triangles_ = std::move(triangles);
    trianglesStamp_ = Touch();
}

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    normals_ = std::move(normals);
    normalsStamp_ = Touch();
}

void Mesh::SetUVs(std::vector<glm::vec2> uvs) {
    uvs_ = std::move(uvs);
    uvsFromXZ_ = false;
    Touch();
}

void Mesh::SetUVsFromXZ() {
    if (!uvsFromXZ_) {
        uvsFromXZ_ = true;
        Touch();
    }
}

const std::vector<glm::vec2>& Mesh::UVs() const {
    if (uvsFromXZ_ && uvsVersion_ != version_) {
        uvs_.resize(vertices_.size());
        for (size_t i = 0; i < vertices_.size(); ++i) {
            uvs_[i] = {vertices_[i].x, vertices_[i].z};
        }
        uvsVersion_ = version_;
    }
    return uvs_;
}

std::vector<glm::vec2>& Mesh::EditUVs() {
    // Builds pending coordinates while the flag is still on; with the flag cleared first, UVs()
    // would return the old array.
    UVs();
    uvsFromXZ_ = false;
    Touch();
    return uvs_;
}

void Mesh::Clear() {
    vertices_.clear();
    triangles_.clear();
    normals_.clear();
    uvs_.clear();
    joints_.clear();
    weights_.clear();
    morphTargets_.clear();
    uvsFromXZ_ = false;
    trianglesStamp_ = normalsStamp_ = Touch();
}

void Mesh::SetSkinWeights(std::vector<glm::u16vec4> joints, std::vector<glm::vec4> weights) {
    joints_ = std::move(joints);
    weights_ = std::move(weights);
    Touch();
}

void Mesh::SetMorphTargets(std::vector<MorphTarget> targets) {
    morphTargets_ = std::move(targets);
    Touch();
}

int Mesh::MorphTargetIndex(std::string_view name) const {
    for (size_t i = 0; i < morphTargets_.size(); ++i) {
        if (morphTargets_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool Mesh::TrianglesInRange() const {
    const auto n = static_cast<int64_t>(vertices_.size());
    for (const int t : triangles_) {
        if (t < 0 || t >= n) {
            return false;
        }
    }
    return true;
}

const MeshBounds& Mesh::Bounds() const {
    if (boundsVersion_ != version_) {
        MeshBounds b;
        for (const auto& v : vertices_) {
            // The first vertex seeds both corners; growing from the default zeros would pull the
            // origin in, so x values 2 and 5 would give 0 to 5.
            if (b.empty) {
                b.min = b.max = v;
                b.empty = false;
            } else {
                b.min = glm::min(b.min, v);
                b.max = glm::max(b.max, v);
            }
        }
        bounds_ = b;
        boundsVersion_ = version_;
    }
    return bounds_;
}

// The copy keeps the stamps it drew when constructed, so they never equal the source's although
// the data match.
std::shared_ptr<Mesh> Mesh::Clone() const {
    auto copy = std::make_shared<Mesh>();
    copy->vertices_ = vertices_;
    copy->triangles_ = triangles_;
    copy->normals_ = normals_;
    copy->joints_ = joints_;
    copy->weights_ = weights_;
    copy->morphTargets_ = morphTargets_;
    // Coordinates that follow the vertices are made for the copy when it is read.
    copy->uvsFromXZ_ = uvsFromXZ_;
    if (!uvsFromXZ_) {
        copy->uvs_ = uvs_;
    }
    return copy;
}

}  // namespace wf
