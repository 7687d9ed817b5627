// Meshes on the GPU: handles given out on the CPU, vertices uploaded when a pass needs them.

#include "render/MeshStore.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Mesh.h"
#include "render/VertexStream.h"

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

namespace {

// Without normals of its own a mesh is shaded by its faces' directions: each vertex by the
// sum of its triangles', weighted by their areas.
std::vector<glm::vec3> NormalsOf(const Mesh& mesh) {
    const auto& v = mesh.Vertices();
    if (mesh.Normals().size() == v.size()) {
        return mesh.Normals();
    }
    const auto& t = mesh.Triangles();
    std::vector<glm::vec3> normals(v.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const auto a = static_cast<size_t>(t[i]);
        const auto b = static_cast<size_t>(t[i + 1]);
        const auto c = static_cast<size_t>(t[i + 2]);
        const glm::vec3 n = glm::cross(v[b] - v[a], v[c] - v[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    return normals;
}

glm::vec3 Unit(glm::vec3 n) {
    const float len = glm::length(n);
    return len > 1e-12f && std::isfinite(len) ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
}

}  // namespace

MeshStore::Layout MeshStore::LayoutOf(const Mesh& mesh) {
    const size_t vertices = mesh.Vertices().size();
    Layout layout;
    layout.uvs = mesh.UVs().size() == vertices;
    layout.skinned = mesh.Joints().size() == vertices && mesh.Weights().size() == vertices;
    layout.morphs = static_cast<int>(std::min<size_t>(mesh.MorphTargets().size(), kMaxMorphTargets));
    return layout;
}

std::vector<float> MeshStore::Interleave(const Mesh& mesh, const Layout& layout) {
    const auto& v = mesh.Vertices();
    const std::vector<glm::vec3> normals = NormalsOf(mesh);
    const auto& uvs = mesh.UVs();
    const auto& targets = mesh.MorphTargets();
    std::vector<float> data;
    data.reserve(v.size() * (6 + (layout.uvs ? 2 : 0) + (layout.skinned ? 8 : 0) +
                             6 * static_cast<size_t>(layout.morphs)));
    for (size_t i = 0; i < v.size(); ++i) {
        const glm::vec3 n = Unit(normals[i]);
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, n.x, n.y, n.z});
        if (layout.uvs) {
            data.insert(data.end(), {uvs[i].x, uvs[i].y});
        }
        if (layout.skinned) {
            // Joint indices as floats: exact far beyond the joints a skin may have.
            const glm::u16vec4 j = mesh.Joints()[i];
            const glm::vec4 w = mesh.Weights()[i];
            data.insert(data.end(),
                        {float(j.x), float(j.y), float(j.z), float(j.w), w.x, w.y, w.z, w.w});
        }
        for (int t = 0; t < layout.morphs; ++t) {
            const Mesh::MorphTarget& target = targets[static_cast<size_t>(t)];
            const glm::vec3 dp =
                i < target.positions.size() ? target.positions[i] : glm::vec3(0.0f);
            const glm::vec3 dn = i < target.normals.size() ? target.normals[i] : glm::vec3(0.0f);
            data.insert(data.end(), {dp.x, dp.y, dp.z, dn.x, dn.y, dn.z});
        }
    }
    return data;
}

void MeshStore::PointAttributes(const Layout& layout) {
    // What the mesh lacks is switched off: its vertex array may have had it before (a mesh
    // that changed), and the programs read the constant instead.
    const auto morph = [&](int t, int size) { return t < layout.morphs ? size : 0; };
    const VertexStream::Attribute attributes[] = {
        {kPosition, 3},
        {kNormal, 3},
        {kColor, 0},
        {kUv, layout.uvs ? 2 : 0},
        {kJoints, layout.skinned ? 4 : 0},
        {kWeights, layout.skinned ? 4 : 0},
        {kMorphPosition0, morph(0, 3)},
        {kMorphPosition0 + 1, morph(0, 3)},
        {kMorphPosition0 + 2, morph(1, 3)},
        {kMorphPosition0 + 3, morph(1, 3)},
    };
    static_assert(kMaxMorphTargets == 2, "one pair of attributes a morph target");
    VertexStream::PointAttributes(attributes);
}

void MeshStore::Upload(GpuMesh& gpu, const Mesh& mesh) {
    if (gpu.vao == 0) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    const Layout layout = LayoutOf(mesh);
    const std::vector<float> data = Interleave(mesh, layout);
    const auto& t = mesh.Triangles();
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    // A mesh that changes (a ground rebuilt from the AR surface) goes up again; a model's
    // is uploaded once.
    const bool model = layout.skinned || layout.morphs > 0;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 gpu.version == 0 && model ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(t.size() * sizeof(int)), t.data(),
                 GL_DYNAMIC_DRAW);
    PointAttributes(layout);
    glBindVertexArray(0);
    gpu.uvs = layout.uvs;
    gpu.skinned = layout.skinned;
    gpu.morphTargets = layout.morphs;
    gpu.count = static_cast<int>(t.size() - t.size() % 3);
    gpu.version = mesh.Version();
}

}  // namespace wf
