#include "scenes/CharacterFigures.h"

#include <array>
#include <memory>
#include <utility>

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

glm::vec3 CharacterFigures::ColorOf(std::string_view character) {
    struct Entry {
        std::string_view name;
        glm::vec3 color;
    };
    static constexpr std::array<Entry, 6> kColors = {{
        {"LIS", {0.95f, 0.75f, 0.20f}},  // tram yellow
        {"POR", {0.30f, 0.45f, 0.85f}},  // tile blue
        {"ROM", {0.80f, 0.30f, 0.25f}},  // brick red
        {"PAR", {0.60f, 0.40f, 0.80f}},  // lilac
        {"MAD", {0.90f, 0.50f, 0.20f}},  // orange
        {"EVR", {0.30f, 0.70f, 0.45f}},  // green
    }};
    for (const auto& entry : kColors) {
        if (entry.name == character) {
            return entry.color;
        }
    }
    return {0.7f, 0.7f, 0.7f};
}

void CharacterFigures::Build(SceneObject& character, glm::vec3 color) {
    const glm::vec3 skin = glm::mix(color, glm::vec3(1.0f, 0.9f, 0.8f), 0.6f);
    const glm::vec3 dark(0.08f, 0.08f, 0.1f);
    AddPart(character, Primitives::CreateSphere("Body"), {0.0f, 0.3f, 0.0f}, {0.4f, 0.6f, 0.32f},
            color);
    SceneObject& head = AddPart(character, Primitives::CreateSphere("Head"), {0.0f, 0.72f, 0.0f},
                                {0.32f, 0.32f, 0.32f}, skin);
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
    mouth.SetLocalPosition({0.0f, 0.665f, -0.145f});
    mouth.SetLocalScale({1.0f, 0.1f, 1.0f});
    AddPart(mouth, Primitives::CreateCube("Lips"), {0.0f, 0.0f, 0.0f}, {0.1f, 0.08f, 0.04f},
            {0.55f, 0.08f, 0.1f});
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
