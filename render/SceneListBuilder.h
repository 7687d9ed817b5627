#pragma once

// Builds the scene's draw list from the engine's objects, without GL: finds the main
// camera outside the interface, walks the shown objects (the interface's roots are drawn
// apart), takes meshes and line renderers into items, builds the lines' ribbons facing the
// camera, finds the light, and sorts the items into drawing order.

#include <vector>

#include <glm/glm.hpp>

#include "render/SceneDrawList.h"

namespace wf {

class Camera;
class Engine;
class LineRenderer;
class MeshStore;
class SceneObject;

class SceneListBuilder {
  public:
    // Fills `list` anew; meshes are handed out by `meshes`.
    static void Build(Engine& engine, MeshStore& meshes, SceneDrawList& list);
    // Camera::Main's camera, looked for outside the interface (where a long list holds
    // thousands of objects and no camera).
    static Camera* MainCamera(Engine& engine);
    // The interface's roots, drawn apart over the scene.
    static bool IsInterfaceRoot(const SceneObject& object);

  private:
    SceneListBuilder(MeshStore& meshes, SceneDrawList& list, glm::vec3 cameraPos)
        : meshes_(meshes), list_(list), cameraPos_(cameraPos) {}
    void Visit(SceneObject& object);
    void AddMesh(SceneObject& object);
    void AddLine(SceneObject& object, const LineRenderer& line);
    void AddLight(Engine& engine);
    void Sort();

    MeshStore& meshes_;
    SceneDrawList& list_;
    glm::vec3 cameraPos_;
    std::vector<glm::vec3> points_;
};

}  // namespace wf
