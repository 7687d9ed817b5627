#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/MeshHolder.h"
#include "platform/Model.h"
#include "platform/ModelPose.h"
#include "platform/Ref.h"

namespace wf {

// Shows a model and plays its clips. Every frame it advances the clip, cross-fading for
// kCrossFadeSeconds when the clip changes, applies the morph weights set from outside
// (lip-sync's "MouthOpen"), and makes, for each drawn mesh instance, its joint matrices
// and morph weights in the plain form a renderer uploads.
//
// With an `animator`, its state picks the clip: `talkingState` plays `talkingClip`, any
// other state `idleClip`. A clip the model lacks leaves it at rest (warned once, unless the
// model has no clips at all).
//
// Parts made by Build draw the model through the ordinary mesh path. Each holds its model
// mesh as read, uploaded once, and a renderer bends it with the part's instance's joint
// matrices and morph weights (PartOf finds them). With `bendOnCpu`, or for a model beyond
// what a renderer bends (more than kGpuJointLimit joints in a skin, or more than
// kGpuMorphTargetLimit morph targets in a mesh), each part holds a mesh of its own instead,
// into which Skinning::Apply writes the bent vertices while it is shown: the reference the
// renderer's bending is checked against.
class AnimatedModel : public Component {
  public:
    static constexpr float kCrossFadeSeconds = 0.25f;
    static constexpr size_t kGpuJointLimit = 64;
    static constexpr size_t kGpuMorphTargetLimit = 2;

    ModelPtr model;
    Ref<Animator> animator;
    std::string idleClip = "Idle";
    std::string talkingClip = "Talking";
    std::string talkingState = "isTalking";
    bool bendOnCpu = false;

    // A drawn part: one primitive of one mesh instance.
    struct Part {
        size_t instance = 0;
        size_t primitive = 0;
        Ref<MeshHolder> holder;
    };
    std::vector<Part> parts;

    // Whether a renderer bends the parts' meshes (they hold their model meshes as read).
    bool BentByRenderer() const;
    // The part drawn by this holder, or null.
    const Part* PartOf(const MeshHolder& holder) const;

    // Gives `object` a child per part of the model ("Model Part 0", …), each with a mesh
    // holder and a renderer in the part's base colour and texture, on the "Ignore Rays"
    // layer, and an AnimatedModel that moves them; returns that component.
    static AnimatedModel& Build(SceneObject& object, ModelPtr model);

    // Cross-fades to the clip of this name (restarting it); the clip playing already
    // goes on.
    void Play(const std::string& clip);
    // Holds the weight of every morph target of this name, over what the clips give.
    void SetMorphWeight(std::string_view target, float weight);
    // Advances the clips by `seconds` and evaluates the frame's pose. Every frame does it
    // while the object is shown; a hidden one only advances.
    void Step(float seconds);

    const std::string& CurrentClip() const { return current_.name; }
    // How far the cross-fade into the current clip has come: 1 when none runs.
    float FadeProgress() const;

    // The drawn mesh instances, in node order, as the last Step left them.
    size_t InstanceCount() const { return instances_.size(); }
    int InstanceNode(size_t instance) const { return instances_[instance].node; }
    // The instance's node's world matrix, relative to the model's root.
    const glm::mat4& InstanceMatrix(size_t instance) const;
    // Its joint matrices (empty for a mesh no skin bends) and morph weights.
    std::span<const glm::mat4> JointMatrices(size_t instance) const;
    std::span<const float> MorphWeights(size_t instance) const;
    const ModelPose& Pose() const { return pose_; }

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    struct Playing {
        std::string name;
        const AnimationClip* clip = nullptr;
        float time = 0.0f;
    };
    struct Instance {
        int node = 0;
        std::vector<glm::mat4> joints;
        std::vector<float> weights;
    };

    void Prepare();
    // Moves the clips' times and the fade on, without making the pose.
    void Advance(float seconds);
    void Evaluate();
    void WriteParts();
    const AnimationClip* Find(const std::string& clip);
    // The model mesh a part draws, or null.
    const MeshPtr* PrimitiveMesh(const Part& part) const;

    ModelPtr prepared_;
    Playing current_;
    Playing previous_;
    float fade_ = kCrossFadeSeconds;
    std::vector<std::pair<std::string, float>> overrides_;
    std::vector<std::string> warned_;
    std::vector<Instance> instances_;
    ModelPose rest_;
    ModelPose pose_;
    ModelPose from_;
    ModelPose to_;
    std::vector<glm::mat4> local_;
    std::vector<glm::mat4> world_;
    std::vector<glm::vec3> positions_;
    std::vector<glm::vec3> normals_;
    bool partsWritten_ = false;
    bool fitsRenderer_ = true;  // the prepared model is within the renderer's limits
};

}  // namespace wf
