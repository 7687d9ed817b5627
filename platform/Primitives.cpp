/*
 * Builds a sphere and a cube as triangle meshes and assembles scene objects around them. Each mesh
 * is built once, on first request, and shared by the objects made from it, while the material and
 * collider belong to the single object. To deform one shape, take its holder's OwnMesh first, or
 * the others change with it.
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
// Lays out rings + 1 rows from the top pole down, each of segments + 1 vertices. With 12 rings and
// 16 segments that is 13 × 17 = 221 vertices and 12 × 16 × 2 = 384 triangles.
MeshPtr BuildSphere(int rings, int segments) {
    std::vector<glm::vec3> v;
    std::vector<glm::vec3> n;
    std::vector<glm::vec2> uv;
    std::vector<int> t;
    for (int r = 0; r <= rings; ++r) {
        const float phi = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        // The last column repeats the position of the first but has u = 1 instead of 0; sharing
        // one vertex would run the texture backwards across the closing strip.
        for (int s = 0; s <= segments; ++s) {
            const float theta =
                2.0f * glm::pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 dir(std::sin(phi) * std::cos(theta), std::cos(phi),
                                std::sin(phi) * std::sin(theta));
            v.push_back(dir * 0.5f);
            n.push_back(dir);
            uv.emplace_back(static_cast<float>(s) / static_cast<float>(segments),
                            1.0f - static_cast<float>(r) / static_cast<float>(rings));
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // b lies one row below a. For r = 1, s = 2 and a row of 17, a = 19 and b = 36, giving
            // triangles (19, 20, 36) and (20, 37, 36). At the poles one of the two shrinks to
            // practically no area.
            const int a = r * row + s;
            const int b = a + row;
            t.insert(t.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetUVs(std::move(uv));
    mesh->SetTriangles(std::move(t));
    return mesh;
}

MeshPtr BuildCube() {
    std::vector<glm::vec3> v;
    std::vector<glm::vec3> n;
    std::vector<glm::vec2> uv;
    std::vector<int> t;
    const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const auto& normal : normals) {
        // Two axes spanning the face.
        const glm::vec3 a = std::abs(normal.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 b = glm::cross(normal, a);
        // Each face gets four vertices of its own, 24 in total, because a shared corner could hold
        // only one normal.
        const int base = static_cast<int>(v.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            // For normal (1, 0, 0), a is (0, 1, 0) and b is (0, 0, 1), so corner (-1, -1) lands at
            // (0.5, -0.5, -0.5).
            v.push_back(0.5f * (normal + c.x * a + c.y * b));
            n.push_back(normal);
            uv.emplace_back((c.x + 1) * 0.5f, (c.y + 1) * 0.5f);
        }
        t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(std::move(v));
    mesh->SetNormals(std::move(n));
    mesh->SetUVs(std::move(uv));
    mesh->SetTriangles(std::move(t));
    return mesh;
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
    // Matches the mesh, whose vertices lie 0.5 from the centre.
    object->AddComponent<SphereCollider>().radius = 0.5f;
    return object;
}

std::shared_ptr<SceneObject> Primitives::CreateCube(std::string name) {
    auto object = MakeShape(std::move(name), CubeMesh());
    object->AddComponent<BoxCollider>();
    return object;
}

}  // namespace wf
