// Meshes on the GPU: handles given out on the CPU, vertices uploaded when a pass needs them.

#include "render/MeshStore.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Mesh.h"

namespace wf {

MeshStore::~MeshStore() {
    pool_.ForEach([](MeshHandle, GpuMesh& gpu) { Release(gpu); });
}

void MeshStore::Release(GpuMesh& gpu) {
    // A copy never uploaded has no GL names (and a store used without GL makes none).
    if (gpu.vao == 0) {
        return;
    }
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ibo);
    glDeleteVertexArrays(1, &gpu.vao);
    gpu.vao = gpu.vbo = gpu.ibo = 0;
}

MeshHandle MeshStore::Acquire(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->VertexCount() == 0 || mesh->TriangleCount() == 0 ||
        !mesh->TrianglesInRange()) {
        return {};
    }
    MeshHandle& handle = byMesh_[mesh.get()];
    if (GpuMesh* gpu = pool_.Get(handle)) {
        if (gpu->source.lock() == mesh) {
            return handle;
        }
        // A new mesh at the address of a freed one.
        Release(*gpu);
        pool_.Remove(handle);
    }
    GpuMesh gpu;
    gpu.source = mesh;
    gpu.key = mesh.get();
    handle = pool_.Add(std::move(gpu));
    return handle;
}

const MeshStore::GpuMesh* MeshStore::Prepare(MeshHandle handle) {
    GpuMesh* gpu = pool_.Get(handle);
    if (gpu == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<Mesh> mesh = gpu->source.lock();
    if (!mesh) {
        return nullptr;
    }
    if (gpu->version != mesh->Version()) {
        Upload(*gpu, *mesh);
    }
    return gpu;
}

void MeshStore::Collect() {
    pool_.ForEach([this](MeshHandle handle, GpuMesh& gpu) {
        if (gpu.source.expired()) {
            byMesh_.erase(gpu.key);
            Release(gpu);
            pool_.Remove(handle);
        }
    });
}

void MeshStore::Upload(GpuMesh& gpu, const Mesh& mesh) {
    if (gpu.vao == 0) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    const auto& v = mesh.Vertices();
    const auto& t = mesh.Triangles();
    std::vector<glm::vec3> normals = mesh.Normals();
    if (normals.size() != v.size()) {
        // Without normals of its own the mesh is shaded by its faces' directions.
        normals.assign(v.size(), glm::vec3(0.0f));
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const auto a = static_cast<size_t>(t[i]);
            const auto b = static_cast<size_t>(t[i + 1]);
            const auto c = static_cast<size_t>(t[i + 2]);
            const glm::vec3 n = glm::cross(v[b] - v[a], v[c] - v[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    const auto& uvs = mesh.UVs();
    const bool hasUvs = uvs.size() == v.size();
    const bool skinned = mesh.Joints().size() == v.size() && mesh.Weights().size() == v.size();
    const auto& targets = mesh.MorphTargets();
    const int morphs = static_cast<int>(std::min<size_t>(targets.size(), kMaxMorphTargets));
    const size_t floats =
        6 + (hasUvs ? 2 : 0) + (skinned ? 8 : 0) + 6 * static_cast<size_t>(morphs);
    std::vector<float> data;
    data.reserve(v.size() * floats);
    auto unit = [](glm::vec3 n) {
        const float len = glm::length(n);
        return len > 1e-12f && std::isfinite(len) ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
    };
    for (size_t i = 0; i < v.size(); ++i) {
        const glm::vec3 n = unit(normals[i]);
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, n.x, n.y, n.z});
        if (hasUvs) {
            data.insert(data.end(), {uvs[i].x, uvs[i].y});
        }
        if (skinned) {
            // Joint indices as floats: exact far beyond the joints a skin may have.
            const glm::u16vec4 j = mesh.Joints()[i];
            const glm::vec4 w = mesh.Weights()[i];
            data.insert(data.end(),
                        {float(j.x), float(j.y), float(j.z), float(j.w), w.x, w.y, w.z, w.w});
        }
        for (int t = 0; t < morphs; ++t) {
            const Mesh::MorphTarget& target = targets[static_cast<size_t>(t)];
            const glm::vec3 dp =
                i < target.positions.size() ? target.positions[i] : glm::vec3(0.0f);
            const glm::vec3 dn = i < target.normals.size() ? target.normals[i] : glm::vec3(0.0f);
            data.insert(data.end(), {dp.x, dp.y, dp.z, dn.x, dn.y, dn.z});
        }
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    // A mesh that changes (a ground rebuilt from the AR surface) goes up again; a model's
    // is uploaded once.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 gpu.version == 0 && (skinned || morphs > 0) ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(t.size() * sizeof(int)), t.data(),
                 GL_DYNAMIC_DRAW);
    const auto stride = static_cast<GLsizei>(floats * sizeof(float));
    size_t offset = 0;
    auto attribute = [&](unsigned location, int size, bool present) {
        if (!present) {
            glDisableVertexAttribArray(location);
            return;
        }
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(size);
    };
    attribute(kPosition, 3, true);
    attribute(kNormal, 3, true);
    glDisableVertexAttribArray(kColor);
    attribute(kUv, 2, hasUvs);
    attribute(kJoints, 4, skinned);
    attribute(kWeights, 4, skinned);
    for (int t = 0; t < kMaxMorphTargets; ++t) {
        const auto location = static_cast<unsigned>(kMorphPosition0 + 2 * t);
        attribute(location, 3, t < morphs);
        attribute(location + 1, 3, t < morphs);
    }
    glBindVertexArray(0);
    gpu.uvs = hasUvs;
    gpu.skinned = skinned;
    gpu.morphTargets = morphs;
    gpu.count = static_cast<int>(t.size() - t.size() % 3);
    gpu.version = mesh.Version();
}

}  // namespace wf
