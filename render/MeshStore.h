#pragma once

// The GPU copies of the scene's meshes. Handing out a handle is bookkeeping on the CPU
// (what the draw-list builders do, without GL); the vertices go to the GPU when a pass
// prepares the handle, and again whenever the mesh's version changed. A model's mesh goes
// up once with its joints, weights and morph offsets, and is bent on the GPU every frame.
// A copy is freed by Collect once nothing holds its mesh any more, and all of them with
// the store.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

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
        // What the vertices carry besides positions and normals: texture coordinates,
        // four joints and weights, and the offsets of this many morph targets.
        bool uvs = false;
        bool skinned = false;
        int morphTargets = 0;
    };

    // Where the vertex attributes are, as the mesh programs read them.
    enum Attribute : unsigned {
        kPosition = 0,
        kNormal = 1,
        kColor = 2,  // constant per draw; line ribbons stream it
        kUv = 3,
        kJoints = 4,
        kWeights = 5,
        kMorphPosition0 = 6,  // then its normal offsets, then the next target's two
    };
    // The morph targets a mesh's vertices carry to the GPU; the rest are left out.
    static constexpr int kMaxMorphTargets = 2;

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
    // What a mesh's vertices carry to the GPU besides positions and normals.
    struct Layout {
        bool uvs = false;
        bool skinned = false;
        int morphs = 0;
    };
    static Layout LayoutOf(const Mesh& mesh);
    // The vertices as the bound vertex array reads them: position, unit normal, then what
    // the layout has, in the order of the attributes' locations.
    static std::vector<float> Interleave(const Mesh& mesh, const Layout& layout);
    static void PointAttributes(const Layout& layout);
    static void Upload(GpuMesh& gpu, const Mesh& mesh);

    GpuHandlePool<MeshTag, GpuMesh> pool_;
    std::unordered_map<const Mesh*, MeshHandle> byMesh_;
};

}  // namespace wf
