#pragma once

// Builds the scene's draw list from the engine's objects, without GL: finds the main
// camera outside the interface, walks the shown objects (the interface's roots are drawn
// apart), takes meshes and line renderers into items, builds the lines' ribbons facing the
// camera, finds the light, and sorts the items into drawing order. The parts of a model
// (an AnimatedModel's) carry its joint matrices and morph weights for the GPU to bend them,
// cast a shadow, and give the model one soft shadow on the ground under it.

#include <vector>

#include <glm/glm.hpp>

#include "render/SceneDrawList.h"

namespace wf {

class AnimatedModel;
class Camera;
class Engine;
class LineRenderer;
class MeshStore;
class SceneObject;
class TextureStore;

class SceneListBuilder {
  public:
    // Fills `list` anew; meshes and textures are handed out by the stores.
    static void Build(Engine& engine, MeshStore& meshes, TextureStore& textures,
                      SceneDrawList& list);
    // Camera::Main's camera, looked for outside the interface (where a long list holds
    // thousands of objects and no camera).
    static Camera* MainCamera(Engine& engine);
    // The interface's roots, drawn apart over the scene.
    static bool IsInterfaceRoot(const SceneObject& object);

    // How dark a shadow is at its middle in sunlight, and under an overcast or night sky
    // (the ambient light alone).
    static constexpr float kSunShadowStrength = 0.5f;
    static constexpr float kAmbientShadowStrength = 0.35f;

  private:
    // A model whose parts cast a shadow: where it stands and the world box of its parts.
    struct Caster {
        glm::vec3 origin{0.0f};
        glm::vec3 min{0.0f};
        glm::vec3 max{0.0f};
        bool empty = true;
    };

    SceneListBuilder(MeshStore& meshes, TextureStore& textures, SceneDrawList& list,
                     glm::vec3 cameraPos)
        : meshes_(meshes), textures_(textures), list_(list), cameraPos_(cameraPos) {}
    void Visit(SceneObject& object, const AnimatedModel* model, int caster);
    void AddMesh(SceneObject& object, const AnimatedModel* model, int caster);
    void AddLine(SceneObject& object, const LineRenderer& line);
    void AddLight(Engine& engine);
    void AddShadows();
    void Sort();

    MeshStore& meshes_;
    TextureStore& textures_;
    SceneDrawList& list_;
    glm::vec3 cameraPos_;
    std::vector<glm::vec3> points_;
    std::vector<Caster> casters_;
};

}  // namespace wf
