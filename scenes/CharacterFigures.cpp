#include "scenes/CharacterFigures.h"

#include <memory>
#include <utility>

#include "platform/AnimatedModel.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/Primitives.h"
#include "platform/Rotation.h"

namespace wf {

namespace {

// Adds a primitive as a child of `parent`, coloured, and out of the way of rays.
SceneObject& AddPart(SceneObject& parent, std::shared_ptr<SceneObject> part, glm::vec3 position,
                     glm::vec3 scale, glm::vec3 color) {
    part->SetLayer(Layers::kIgnoreRays);
    if (auto* collider = part->GetComponent<Collider>()) {
        collider->SetEnabled(false);
    }
    if (auto* renderer = part->GetComponent<MeshRenderer>()) {
        renderer->material = Material::Make("Lit", glm::vec4(color, 1.0f));
    }
    part->SetLocalPosition(position);
    part->SetLocalScale(scale);
    return parent.AddChild(std::move(part));
}

}  // namespace

// The figure is drawn for 0.9 m and scaled to the file's height.
constexpr float kDrawnHeight = 0.9f;

void CharacterFigures::Build(SceneObject& character, const CharacterFile::Figure& figure) {
    const float k = figure.height / kDrawnHeight;
    const glm::vec3 dark(0.08f, 0.08f, 0.1f);
    AddPart(character, Primitives::CreateSphere("Body"), glm::vec3(0.0f, 0.3f, 0.0f) * k,
            glm::vec3(0.4f, 0.6f, 0.32f) * k, figure.body);
    SceneObject& head =
        AddPart(character, Primitives::CreateSphere("Head"), glm::vec3(0.0f, 0.72f, 0.0f) * k,
                glm::vec3(0.32f) * k, figure.head);
    // Face parts are children of the head, in its unit sphere (radius 0.5), on the -z side.
    AddPart(head, Primitives::CreateSphere("Eye L"), {-0.16f, 0.1f, -0.44f}, {0.14f, 0.18f, 0.1f},
            dark);
    AddPart(head, Primitives::CreateSphere("Eye R"), {0.16f, 0.1f, -0.44f}, {0.14f, 0.18f, 0.1f},
            dark);
    // The mouth is a direct child (lip-sync finds it by name) on the head's front. It
    // scales in y from lip-sync's closed to open scale; the lips inside it are drawn at
    // the open size, so a closed mouth is a thin line.
    SceneObject& mouth = character.AddChild("Mouth");
    mouth.SetLayer(Layers::kIgnoreRays);
    mouth.SetLocalPosition(glm::vec3(0.0f, 0.665f, -0.145f) * k);
    mouth.SetLocalScale({1.0f, 0.1f, 1.0f});
    AddPart(mouth, Primitives::CreateCube("Lips"), {0.0f, 0.0f, 0.0f},
            glm::vec3(0.1f, 0.08f, 0.04f) * k, {0.55f, 0.08f, 0.1f});
}

void CharacterFigures::Build(SceneObject& character, const CharacterFile::Figure& figure,
                             const ModelPtr& model) {
    if (!model) {
        Build(character, figure);
        return;
    }
    AnimatedModel::Build(character, model);
}

SceneObject& CharacterFigures::AddStoryModel(SceneObject& root, const ModelPtr& model) {
    SceneObject& holder = root.AddChild("Story Model");
    holder.AddComponent<CharacterFigures>();
    SceneObject& object = holder.AddChild("Model");
    object.SetLayer(Layers::kIgnoreRays);
    object.SetLocalPosition({kStoryModelOffset, 0.0f, 0.0f});
    AnimatedModel::Build(object, model);
    return holder;
}

void CharacterFigures::OnStart() {
    if (!anchor) {
        anchor = GetEngine().FindObject(anchorName);
    }
}

void CharacterFigures::OnUpdate() {
    if (SceneObject* a = anchor.Get()) {
        Owner().SetWorldPosition(a->WorldPosition());
        Owner().SetWorldEuler({0.0f, a->WorldEuler().y, 0.0f});
    }
}

}  // namespace wf
