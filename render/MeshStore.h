#pragma once

// The GPU copies of the scene's meshes. Handing out a handle is bookkeeping on the CPU
// (what the draw-list builders do, without GL); the vertices go to the GPU when a pass
// prepares the handle, and again whenever the mesh's version changed. A copy is freed by
// Collect once nothing holds its mesh any more, and all of them with the store.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "render/GpuHandle.h"

namespace wf {

class Mesh;

class MeshStore {
  public:
    // What a pass draws a mesh with: its vertex array and index count.
    struct GpuMesh {
        std::weak_ptr<Mesh> source;
        const Mesh* key = nullptr;  // where the mesh was, its entry in byMesh_
        uint64_t version = 0;  // the mesh's version uploaded; 0 before the first upload
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
    };

    MeshStore() = default;
    ~MeshStore();
    MeshStore(const MeshStore&) = delete;
    MeshStore& operator=(const MeshStore&) = delete;

    // The handle of `mesh`'s copy; an empty handle for a mesh that cannot be drawn (none,
    // no vertices or triangles, indices out of range). No GL.
    MeshHandle Acquire(const std::shared_ptr<Mesh>& mesh);
    // The copy to draw, uploaded if its mesh changed since; null for a stale handle.
    const GpuMesh* Prepare(MeshHandle handle);
    // Frees the copies of meshes that nothing holds.
    void Collect();
    size_t Size() const { return pool_.Size(); }

  private:
    static void Release(GpuMesh& gpu);
    static void Upload(GpuMesh& gpu, const Mesh& mesh);

    GpuHandlePool<MeshTag, GpuMesh> pool_;
    std::unordered_map<const Mesh*, MeshHandle> byMesh_;
};

}  // namespace wf
