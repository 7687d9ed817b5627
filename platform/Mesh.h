#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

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
class Mesh {
  public:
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
