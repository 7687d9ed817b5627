/*
 * Plays a model's clips and poses its meshes, with one child object for each primitive of each
 * mesh node. Each frame OnUpdate picks a clip, Advance moves the clip times and the fade, Evaluate
 * turns them into node matrices, joint matrices and morph weights, and WriteParts updates the part
 * meshes. The bending is left to the renderer where the model fits its limits and is otherwise
 * done here on the CPU. Prepare ties the cached state to the current model and must run before
 * that state is used.
 */
#include "platform/AnimatedModel.h"

#include <algorithm>
#include <cmath>

#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/Skinning.h"

namespace wf {

// Without a model the component is still added, but has no parts.
AnimatedModel& AnimatedModel::Build(SceneObject& object, ModelPtr model) {
    auto& animated = object.AddComponent<AnimatedModel>();
    animated.model = model;
    if (!model) {
        return animated;
    }
    size_t index = 0;
    // Prepare builds instances_ from the same list in the same order, so the instance number
    // stored in a part indexes both. Two nodes sharing a mesh of three primitives give six parts,
    // numbered 0 to 5.
    const std::vector<int> meshNodes = model->MeshNodes();
    for (size_t instance = 0; instance < meshNodes.size(); ++instance) {
        const Model::Node& node = model->nodes[static_cast<size_t>(meshNodes[instance])];
        const Model::ModelMesh& mesh = model->meshes[static_cast<size_t>(node.mesh)];
        for (size_t p = 0; p < mesh.primitives.size(); ++p) {
            const Model::Primitive& primitive = mesh.primitives[p];
            SceneObject& part = object.AddChild("Model Part " + std::to_string(index++));
            part.SetLayer(Layers::kIgnoreRays);
            auto& holder = part.AddComponent<MeshHolder>();
            holder.mesh = primitive.mesh;
            glm::vec4 color(1.0f);
            PicturePtr texture;
            // A primitive without a valid material index stays opaque white and untextured.
            if (primitive.material >= 0 &&
                static_cast<size_t>(primitive.material) < model->materials.size()) {
                const Model::Material& m =
                    model->materials[static_cast<size_t>(primitive.material)];
                color = m.baseColor;
                texture = m.baseColorTexture;
            }
            auto material = Material::Make(color.a < 1.0f ? "Unlit/Transparent" : "Lit", color);
            material->texture = std::move(texture);
            part.AddComponent<MeshRenderer>().material = std::move(material);
            animated.parts.push_back({instance, p, holder});
        }
    }
    // The parts stand as the model rests from the start, before its first frame.
    animated.Step(0.0f);
    // Must follow Step, which fills the instances and world matrices read here.
    animated.WriteParts();
    return animated;
}

const AnimationClip* AnimatedModel::Find(const std::string& clip) {
    const AnimationClip* found = model ? model->FindClip(clip) : nullptr;
    // A model without clips (a story's object) stands still without a word.
    if (found == nullptr && model && !model->clips.empty() && HasEngine() &&
        std::find(warned_.begin(), warned_.end(), clip) == warned_.end()) {
        // Remembering the name limits the warning to one per clip. It is stored only when there is
        // an engine to log to, so an earlier lookup does not use the warning up.
        warned_.push_back(clip);
        GetEngine().GetLog().Warning("The model on \"" + Owner().Path() + "\" has no clip \"" +
                                     clip + "\"");
    }
    return found;
}

// Asking for the clip already playing changes nothing, so OnUpdate can call this every frame
// without restarting it.
void AnimatedModel::Play(const std::string& clip) {
    if (clip == current_.name) {
        return;
    }
    // Comes before the copy below, so that previous_ cannot take over a clip pointer belonging to
    // a replaced model.
    Prepare();
    // The old clip keeps its time and runs on during the fade. If C starts while A is still fading
    // into B, the new fade goes from B alone to C.
    previous_ = current_;
    current_ = {clip, Find(clip), 0.0f};
    fade_ = 0.0f;
}

// Weights are clamped to 0..1, so 1.7 becomes 1, and a value that is not finite becomes 0. The
// weight is stored by target name and applied again by each Evaluate; a weight of 0 also overrides
// the clip.
void AnimatedModel::SetMorphWeight(std::string_view target, float weight) {
    weight = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
    // What the renderer takes after this frame's updates holds the new weight at once,
    // whichever component ran first.
    if (model && prepared_ == model) {
        for (Instance& instance : instances_) {
            const int mesh = model->nodes[static_cast<size_t>(instance.node)].mesh;
            const int k = model->meshes[static_cast<size_t>(mesh)].TargetIndex(target);
            if (k >= 0 && static_cast<size_t>(k) < instance.weights.size()) {
                instance.weights[static_cast<size_t>(k)] = weight;
            }
        }
    }
    for (auto& [name, value] : overrides_) {
        if (name == target) {
            value = weight;
            return;
        }
    }
    overrides_.emplace_back(std::string(target), weight);
}

float AnimatedModel::FadeProgress() const {
    return std::min(fade_ / kCrossFadeSeconds, 1.0f);
}

// The index must be below the number of instances, and Evaluate must have run for the current
// model, since nothing is checked here.
const glm::mat4& AnimatedModel::InstanceMatrix(size_t instance) const {
    return world_[static_cast<size_t>(instances_[instance].node)];
}

// fitsRenderer_ describes the prepared model only. Until a newly set model is prepared, the answer
// is yes unless bendOnCpu is set.
bool AnimatedModel::BentByRenderer() const {
    return !bendOnCpu && (prepared_ != model || fitsRenderer_);
}

const AnimatedModel::Part* AnimatedModel::PartOf(const MeshHolder& holder) const {
    for (const Part& part : parts) {
        if (part.holder.Get() == &holder) {
            // After a change of model, a part may name an instance the new model does not have; it
            // then counts as not found.
            return part.instance < instances_.size() ? &part : nullptr;
        }
    }
    return nullptr;
}

const MeshPtr* AnimatedModel::PrimitiveMesh(const Part& part) const {
    if (!model || part.instance >= instances_.size()) {
        return nullptr;
    }
    const Model::Node& node = model->nodes[static_cast<size_t>(instances_[part.instance].node)];
    const auto& primitives = model->meshes[static_cast<size_t>(node.mesh)].primitives;
    return part.primitive < primitives.size() ? &primitives[part.primitive].mesh : nullptr;
}

// Empty for a node without a skin. The span views storage that Evaluate rewrites, so it should not
// be kept across frames.
std::span<const glm::mat4> AnimatedModel::JointMatrices(size_t instance) const {
    return instances_[instance].joints;
}

std::span<const float> AnimatedModel::MorphWeights(size_t instance) const {
    return instances_[instance].weights;
}

// Does its work only when the model has changed. Clip names and times survive the change, and the
// names are looked up again in the new model.
void AnimatedModel::Prepare() {
    if (prepared_ == model) {
        return;
    }
    prepared_ = model;
    instances_.clear();
    partsWritten_ = false;
    // Clip pointers lead into the old model, so they are cleared even when there is no new one.
    current_.clip = nullptr;
    previous_.clip = nullptr;
    if (!model) {
        pose_ = {};
        return;
    }
    for (const int node : model->MeshNodes()) {
        instances_.push_back({node, {}, {}});
    }
    // One skin or mesh over its limit sends the whole model to the CPU path. A model without skins
    // passes the first test.
    fitsRenderer_ =
        std::all_of(model->skins.begin(), model->skins.end(),
                    [](const Skin& skin) { return skin.joints.size() <= kGpuJointLimit; }) &&
        std::all_of(model->meshes.begin(), model->meshes.end(), [](const Model::ModelMesh& mesh) {
            return mesh.targetNames.size() <= kGpuMorphTargetLimit;
        });
    current_.clip = current_.name.empty() ? nullptr : model->FindClip(current_.name);
    previous_.clip = previous_.name.empty() ? nullptr : model->FindClip(previous_.name);
    rest_ = ModelPose::Rest(*model);
    pose_ = rest_;
}

void AnimatedModel::Step(float seconds) {
    Advance(seconds);
    if (model) {
        Evaluate();
    }
}

// Moves the clocks without making a pose, which is all a hidden model needs.
void AnimatedModel::Advance(float seconds) {
    Prepare();
    if (!model) {
        return;
    }
    // A negative, infinite or NaN step counts as no time passing.
    const float dt = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    current_.time = current_.clip ? current_.clip->Wrap(current_.time + dt) : 0.0f;
    previous_.time = previous_.clip ? previous_.clip->Wrap(previous_.time + dt) : 0.0f;
    // Stopping exactly at the limit makes FadeProgress() return 1, which ends the mixing in
    // Evaluate.
    fade_ = std::min(fade_ + dt, kCrossFadeSeconds);
}

// The order matters: clips and fade make the pose, overrides change it, and only then are the
// matrices and instance weights derived from it.
void AnimatedModel::Evaluate() {
    const Model& m = *model;
    // The current clip over the rest pose; while a fade runs, mixed with the clip before.
    to_ = rest_;  // a copy into kept storage: no allocation from frame to frame
    if (current_.clip != nullptr) {
        current_.clip->Apply(current_.time, to_);
    }
    if (FadeProgress() < 1.0f) {
        from_ = rest_;
        if (previous_.clip != nullptr) {
            previous_.clip->Apply(previous_.time, from_);
        }
        ModelPose::Blend(from_, to_, FadeProgress(), pose_);
    } else {
        pose_ = to_;
    }
    // Applied after the blend, so an override holds at full strength during a fade too, on every
    // node whose mesh has that target.
    for (const auto& [target, weight] : overrides_) {
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            const int mesh = m.nodes[i].mesh;
            if (mesh < 0) {
                continue;
            }
            const int k = m.meshes[static_cast<size_t>(mesh)].TargetIndex(target);
            if (k >= 0 && static_cast<size_t>(k) < pose_.weights[i].size()) {
                pose_.weights[i][static_cast<size_t>(k)] = weight;
            }
        }
    }

    local_.resize(m.nodes.size());
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        local_[i] = pose_.LocalMatrix(i);
    }
    // World matrices need all the local ones, and the joint matrices below need the world matrices
    // of this frame.
    m.WorldMatrices(local_, world_);
    for (Instance& instance : instances_) {
        const auto node = static_cast<size_t>(instance.node);
        const int skin = m.nodes[node].skin;
        if (skin >= 0 && static_cast<size_t>(skin) < m.skins.size()) {
            m.skins[static_cast<size_t>(skin)].JointMatrices(world_, world_[node], instance.joints);
        } else {
            // Drops joints left from earlier, so that an empty list means no skin.
            instance.joints.clear();
        }
        instance.weights = pose_.weights[node];
    }
}

void AnimatedModel::WriteParts() {
    if (!model || parts.empty()) {
        return;
    }
    if (BentByRenderer()) {
        // The parts draw their model meshes as read; a part bent on the CPU before gets
        // its model mesh back.
        for (const Part& part : parts) {
            MeshHolder* holder = part.holder.Get();
            const MeshPtr* mesh = PrimitiveMesh(part);
            if (holder != nullptr && mesh != nullptr && holder->mesh != *mesh) {
                holder->mesh = *mesh;
            }
        }
        // If bending returns to the CPU later, even a model that nothing moves has to be written
        // again.
        partsWritten_ = false;
        return;
    }
    // A model that nothing moves is written once.
    const bool moves = !model->clips.empty() || !overrides_.empty() ||
                       std::any_of(model->meshes.begin(), model->meshes.end(),
                                   [](const Model::ModelMesh& mesh) { return !mesh.weights.empty(); });
    if (partsWritten_ && !moves) {
        return;
    }
    for (const Part& part : parts) {
        MeshHolder* holder = part.holder.Get();
        // Skips a part whose holder is gone, whose instance is not in the current model or which
        // has no mesh.
        if (holder == nullptr || part.instance >= instances_.size() || !holder->mesh) {
            continue;
        }
        const Instance& instance = instances_[part.instance];
        const Model::Node& node = model->nodes[static_cast<size_t>(instance.node)];
        const auto& primitives = model->meshes[static_cast<size_t>(node.mesh)].primitives;
        if (part.primitive >= primitives.size()) {
            continue;
        }
        const Mesh& source = *primitives[part.primitive].mesh;
        // The part still shares the model's mesh. It gets its own before any edit, because writing
        // into the shared one would alter the source for every later frame and every other user of
        // the model.
        if (holder->mesh == primitives[part.primitive].mesh) {
            // The part's own mesh keeps the triangles and texture coordinates; its vertices
            // and normals are rewritten as the model moves.
            auto own = std::make_shared<Mesh>();
            own->SetTriangles(source.Triangles());
            own->SetUVs(source.UVs());
            holder->mesh = std::move(own);
            partsWritten_ = false;
        }
        // Starts from the model's unbent mesh each time, so deformation does not build up over
        // frames. The two buffers are reused from part to part.
        Skinning::Apply(source, instance.joints, instance.weights, positions_, normals_);
        // Into the model's space, where the part objects stand at the model's origin.
        const glm::mat4& world = world_[static_cast<size_t>(instance.node)];
        // The inverse transpose keeps normals perpendicular under uneven scale: with x scaled by
        // 2, the direction (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
        for (auto& p : positions_) {
            p = glm::vec3(world * glm::vec4(p, 1.0f));
        }
        for (auto& n : normals_) {
            const glm::vec3 turned = normalMatrix * n;
            const float length = glm::length(turned);
            // A normal of zero length cannot be normalised and is kept as it was.
            n = length > 0.0f ? turned / length : n;
        }
        Mesh& mesh = *holder->mesh;
        mesh.EditVertices() = positions_;
        mesh.EditNormals() = normals_;
    }
    partsWritten_ = true;
}

void AnimatedModel::OnStart() {
    Prepare();
    // A clip chosen with Play before the start is kept. Otherwise the idle clip begins with its
    // fade already complete, so it shows at full strength at once.
    if (current_.name.empty()) {
        current_ = {idleClip, model ? Find(idleClip) : nullptr, 0.0f};
        fade_ = kCrossFadeSeconds;
    }
}

void AnimatedModel::OnUpdate() {
    // With an animator its state decides the clip every frame, replacing one set through Play
    // elsewhere. Without one, the last clip played goes on.
    if (Animator* a = animator.Get()) {
        Play(a->CurrentState() == talkingState ? talkingClip : idleClip);
    }
    // A hidden model keeps its clips' time but makes no pose that no one draws.
    if (Owner().ShownInHierarchy()) {
        Step(GetEngine().GetTime().deltaTime);
        WriteParts();
    } else {
        Advance(GetEngine().GetTime().deltaTime);
    }
}

}  // namespace wf
