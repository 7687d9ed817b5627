#pragma once

// What the scene pass draws in a frame, built on the CPU by SceneListBuilder: the camera's
// view, the light, and the items in the order they are drawn, each with its mesh handle
// (or its span of line-ribbon vertices), transform, material colour and shading.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "render/GpuHandle.h"

namespace wf {

class Camera;
class SceneObject;

// How an item's material shades it (the material's shader by name).
enum class SceneShading : uint8_t {
    Lit,
    Unlit,
    Transparent,    // unlit, blended by its alpha
    Premultiplied,  // unlit, its colour multiplied by its alpha, then blended
    Occlusion,      // depth only: hides what lies behind it, the camera picture shows through
};

bool Blended(SceneShading shading);

struct SceneDrawItem {
    const SceneObject* object = nullptr;
    SceneShading shading = SceneShading::Lit;
    // A mesh, or (with an empty handle) vertices of the list's line ribbons.
    MeshHandle mesh;
    size_t lineFirst = 0;
    size_t lineCount = 0;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    TextureHandle texture;  // the material's base colour texture; empty without one
    float distance = 0.0f;  // from the camera: blended items are drawn far to near
    // A skinned mesh's joint matrices and morph weights for this frame, held by the
    // component that animates it until the frame is drawn; empty for a rigid mesh.
    std::span<const glm::mat4> joints;
    std::span<const float> morphWeights;
    // Whether a shadow pass over the ground draws the item too.
    bool castsShadow = false;
};

// A soft shadow on the ground: an ellipse on the horizontal plane through `center`,
// `length` to either side along `along` (away from the sun) and `width` across it, its
// darkness `strength` at the middle, fading to nothing at the rim.
struct SceneShadow {
    glm::vec3 center{0.0f};
    glm::vec3 along{1.0f, 0.0f, 0.0f};
    float length = 0.0f;
    float width = 0.0f;
    float strength = 0.0f;
};

struct SceneDrawList {
    // The camera the scene is seen by; null when there is none shown (nothing is drawn).
    const Camera* camera = nullptr;
    glm::mat4 viewProjection{1.0f};
    // The sun: the direction towards it and its colour; the ambient light.
    glm::vec3 toLight{0.0f, 1.0f, 0.0f};
    glm::vec3 lightColor{0.0f};
    glm::vec3 ambient{0.0f};
    // In drawing order: occluders, then opaque items, then blended ones far to near.
    std::vector<SceneDrawItem> items;
    // One shadow per model whose items cast one, drawn on the ground before the items.
    std::vector<SceneShadow> shadows;
    // The objects of the items in the order the scene holds them.
    std::vector<const SceneObject*> shown;
    // The line ribbons' triangles: position xyz and colour rgba a vertex.
    std::vector<float> lineVertices;
    static constexpr size_t kLineFloats = 7;

    void Clear();
};

}  // namespace wf
