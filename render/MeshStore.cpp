// Meshes on the GPU: handles given out on the CPU, vertices uploaded when a pass needs them.

#include "render/MeshStore.h"

#include <GLES3/gl3.h>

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
    std::vector<float> data;
    data.reserve(v.size() * 6);
    for (size_t i = 0; i < v.size(); ++i) {
        glm::vec3 n = normals[i];
        const float len = glm::length(n);
        n = len > 1e-12f && std::isfinite(len) ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, n.x, n.y, n.z});
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(t.size() * sizeof(int)), t.data(),
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glDisableVertexAttribArray(2);
    glBindVertexArray(0);
    gpu.count = static_cast<int>(t.size() - t.size() % 3);
    gpu.version = mesh.Version();
}

}  // namespace wf
