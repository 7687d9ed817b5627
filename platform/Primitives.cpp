/*
 * Generates a sphere of diameter 1 and a cube of edge 1, both centred on the origin, and wraps
 * them in scene objects. The builders fill MeshArrays, Make() moves the arrays into a Mesh, and
 * MakeShape() adds holder, renderer and material before the create call adds a collider. Each of
 * the two meshes is built on first use and shared by the objects created from it, so change one
 * through MeshHolder::OwnMesh(), not in place.
 */
#include "platform/Primitives.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/BoxCollider.h"
#include "platform/Material.h"
#include "platform/MeshHolder.h"
#include "platform/MeshRenderer.h"
#include "platform/SphereCollider.h"

namespace wf {

namespace {
// The arrays a primitive is built from, handed to a mesh once they are filled.
struct MeshArrays {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<int> triangles;

    // Callable only on an rvalue, because it moves the arrays out.
    MeshPtr Make() && {
        auto mesh = std::make_shared<Mesh>();
        mesh->SetVertices(std::move(vertices));
        mesh->SetNormals(std::move(normals));
        mesh->SetUVs(std::move(uvs));
        mesh->SetTriangles(std::move(triangles));
        return mesh;
    }
};

MeshPtr BuildSphere(int rings, int segments) {
    MeshArrays m;
    for (int r = 0; r <= rings; ++r) {
        const float phi = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        // The last column repeats the first one's positions with u at 1 instead of 0, so the
        // texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float theta =
                2.0f * glm::pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 dir(std::sin(phi) * std::cos(theta), std::cos(phi),
                                std::sin(phi) * std::sin(theta));
            m.vertices.push_back(dir * 0.5f);
            m.normals.push_back(dir);
            m.uvs.emplace_back(static_cast<float>(s) / static_cast<float>(segments),
                               1.0f - static_cast<float>(r) / static_cast<float>(rings));
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // With 16 segments a row has 17 vertices, so r 1, s 2 gives a = 19, b = 36 and the
            // triangles (19, 20, 36) and (20, 37, 36), wound counter-clockwise seen from outside.
            const int a = r * row + s;
            const int b = a + row;
            m.triangles.insert(m.triangles.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
    return std::move(m).Make();
}

MeshPtr BuildCube() {
    MeshArrays m;
    const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const auto& normal : normals) {
        // Two axes spanning the face.
        const glm::vec3 a = std::abs(normal.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // `a` must not be parallel to the normal or this product is zero, hence the x axis for the
        // top and bottom faces. The cross product of a and b is then the normal, which gives the
        // triangles their outward winding.
        const glm::vec3 b = glm::cross(normal, a);
        // Faces share no corners, since each needs its own normal: 24 vertices in all.
        const int base = static_cast<int>(m.vertices.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            m.vertices.push_back(0.5f * (normal + c.x * a + c.y * b));
            m.normals.push_back(normal);
            m.uvs.emplace_back((c.x + 1) * 0.5f, (c.y + 1) * 0.5f);
        }
        m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return std::move(m).Make();
}

std::shared_ptr<SceneObject> MakeShape(std::string name, MeshPtr mesh) {
    auto object = SceneObject::Make(std::move(name));
    object->AddComponent<MeshHolder>().mesh = std::move(mesh);
    object->AddComponent<MeshRenderer>().material = Material::Make("Lit");
    return object;
}
}  // namespace

MeshPtr Primitives::SphereMesh() {
    static const MeshPtr mesh = BuildSphere(12, 16);
    return mesh;
}

MeshPtr Primitives::CubeMesh() {
    static const MeshPtr mesh = BuildCube();
    return mesh;
}

std::shared_ptr<SceneObject> Primitives::CreateSphere(std::string name) {
    auto object = MakeShape(std::move(name), SphereMesh());
    // Matches the 0.5 that BuildSphere() scales its directions by.
    object->AddComponent<SphereCollider>().radius = 0.5f;
    return object;
}

std::shared_ptr<SceneObject> Primitives::CreateCube(std::string name) {
    auto object = MakeShape(std::move(name), CubeMesh());
    object->AddComponent<BoxCollider>();
    return object;
}

}  // namespace wf
