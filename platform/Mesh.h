#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

namespace wf {

// An axis-aligned box; empty until a point is added.
struct MeshBounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool empty = true;
};

// Triangle mesh data: vertex positions, triangle vertex indices (three per triangle),
// per-vertex normals and texture coordinates. Meshes are shared by pointer between
// holders, colliders and the AR engine; every change bumps the version so that users
// that cache something derived from the mesh (a collider's bounds) notice it.
//
// Texture coordinates are either set, or follow the vertices as a mapping from above:
// each vertex's (x, z), made from the vertices when they are read. A ground rebuilt from
// the AR engine's surface every frame then writes only its vertices, and nothing pays for
// coordinates that no one reads.
//
// A mesh of a model may also carry, per vertex, four joints with their weights (it is then
// bent by a skin's joint matrices) and morph targets: named position and normal offsets
// that a weight from 0 to 1 adds to the vertices. Meshes without them leave them empty.
class Mesh {
  public:
    // Offsets added to each vertex at full weight; `normals` is empty when the target moves
    // only positions.
    struct MorphTarget {
        std::string name;
        std::vector<glm::vec3> positions;
        std::vector<glm::vec3> normals;
    };

    const std::vector<glm::vec3>& Vertices() const { return vertices_; }
    const std::vector<int>& Triangles() const { return triangles_; }
    const std::vector<glm::vec3>& Normals() const { return normals_; }
    const std::vector<glm::vec2>& UVs() const;
    size_t VertexCount() const { return vertices_.size(); }
    size_t TriangleCount() const { return triangles_.size() / 3; }

    void SetVertices(std::vector<glm::vec3> vertices);
    void SetTriangles(std::vector<int> triangles);
    void SetNormals(std::vector<glm::vec3> normals);
    void SetUVs(std::vector<glm::vec2> uvs);
    // From now on the texture coordinates are each vertex's (x, z); SetUVs, EditUVs and
    // Clear end this.
    void SetUVsFromXZ();
    bool UVsFromXZ() const { return uvsFromXZ_; }
    // Direct access for filling the mesh in place without reallocating; each call counts
    // as a change, so fill the vectors right after taking them.
    std::vector<glm::vec3>& EditVertices() {
        Touch();
        return vertices_;
    }
    std::vector<int>& EditTriangles() {
        trianglesStamp_ = Touch();
        return triangles_;
    }
    std::vector<glm::vec3>& EditNormals() {
        normalsStamp_ = Touch();
        return normals_;
    }
    // Starts from the coordinates as they read now.
    std::vector<glm::vec2>& EditUVs();
    // Removes all data; the vectors keep their capacity for the next fill.
    void Clear();

    // The four joints of each vertex (indices into a skin's joints) and their weights, or
    // both empty for a mesh that no skin bends.
    const std::vector<glm::u16vec4>& Joints() const { return joints_; }
    const std::vector<glm::vec4>& Weights() const { return weights_; }
    bool Skinned() const { return !joints_.empty(); }
    void SetSkinWeights(std::vector<glm::u16vec4> joints, std::vector<glm::vec4> weights);
    const std::vector<MorphTarget>& MorphTargets() const { return morphTargets_; }
    void SetMorphTargets(std::vector<MorphTarget> targets);
    // The index of the morph target of this name, or -1.
    int MorphTargetIndex(std::string_view name) const;

    // True when every triangle index names an existing vertex.
    bool TrianglesInRange() const;
    // The bounds of the vertices, recomputed when the mesh changed.
    const MeshBounds& Bounds() const;
    // Stamps of the mesh's state: unique among all meshes and changes, so equal stamps
    // mean the same data (a copy can skip what has not changed since it last copied).
    uint64_t Version() const { return version_; }
    uint64_t TrianglesStamp() const { return trianglesStamp_; }
    uint64_t NormalsStamp() const { return normalsStamp_; }

    // A deep copy.
    std::shared_ptr<Mesh> Clone() const;

  private:
    static uint64_t NextStamp();
    uint64_t Touch() { return version_ = NextStamp(); }

    std::vector<glm::vec3> vertices_;
    std::vector<int> triangles_;
    std::vector<glm::vec3> normals_;
    // Made from the vertices while uvsFromXZ_, at version uvsVersion_.
    mutable std::vector<glm::vec2> uvs_;
    std::vector<glm::u16vec4> joints_;
    std::vector<glm::vec4> weights_;
    std::vector<MorphTarget> morphTargets_;
    bool uvsFromXZ_ = false;
    mutable uint64_t uvsVersion_ = 0;
    uint64_t version_ = NextStamp();
    uint64_t trianglesStamp_ = version_;
    uint64_t normalsStamp_ = version_;
    mutable uint64_t boundsVersion_ = 0;
    mutable MeshBounds bounds_;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace wf
