#pragma once

#include <memory>
#include <string>

#include "platform/Mesh.h"
#include "platform/SceneObject.h"

namespace wf {

// Ready-made shapes: objects with a mesh holder, a mesh renderer (a "Lit" material of
// its own) and a collider of the shape.
class Primitives {
  public:
    // A sphere of diameter 1 with a sphere collider.
    static std::shared_ptr<SceneObject> CreateSphere(std::string name = "Sphere");
    // A cube of side 1 with a box collider.
    static std::shared_ptr<SceneObject> CreateCube(std::string name = "Cube");

    // The shared meshes the primitives draw with (not to be changed).
    static MeshPtr SphereMesh();
    static MeshPtr CubeMesh();
};

}  // namespace wf
