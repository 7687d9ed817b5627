#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/AnimationClip.h"
#include "platform/Mesh.h"
#include "platform/Picture.h"
#include "platform/Skin.h"

namespace wf {

// A model as data: a tree of nodes, the meshes some of them show (bent by a skin, moved by
// morph targets), their materials, and animation clips by name. Read once, then shared
// read-only by every object that shows it; what changes per frame lives in a ModelPose.
class Model {
  public:
    struct Node {
        std::string name;
        int parent = -1;
        glm::vec3 translation{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        int mesh = -1;  // index into meshes, or -1
        int skin = -1;  // index into skins, or -1
    };
    struct Material {
        glm::vec4 baseColor{1.0f};
        float metallic = 1.0f;
        float roughness = 1.0f;
        PicturePtr baseColorTexture;  // null without one
    };
    // One part of a mesh drawn with one material.
    struct Primitive {
        MeshPtr mesh;
        int material = -1;  // index into materials, or -1 for plain white
    };
    struct ModelMesh {
        std::string name;
        std::vector<Primitive> primitives;
        // The morph targets' names (every primitive has the same targets) and the weights
        // they rest at.
        std::vector<std::string> targetNames;
        std::vector<float> weights;
        // The index of the morph target of this name, or -1.
        int TargetIndex(std::string_view target) const;
    };

    std::vector<Node> nodes;
    // Every node after its parent, so that one pass in this order makes world matrices.
    std::vector<int> order;
    std::vector<ModelMesh> meshes;
    std::vector<Skin> skins;
    std::vector<Material> materials;
    std::vector<AnimationClip> clips;

    // The clip of this name, or nullptr.
    const AnimationClip* FindClip(std::string_view name) const;
    // The nodes that show a mesh, in node order: the model's drawn mesh instances.
    std::vector<int> MeshNodes() const;
    // Whether any mesh has a morph target of this name.
    bool HasMorphTarget(std::string_view name) const;
    // The triangles drawn: every mesh instance's.
    size_t TriangleCount() const;
    // World matrices of every node (relative to the model's root) from local matrices.
    void WorldMatrices(std::span<const glm::mat4> local, std::vector<glm::mat4>& world) const;
};

using ModelPtr = std::shared_ptr<const Model>;

}  // namespace wf
