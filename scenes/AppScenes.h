#pragma once

#include "platform/Engine.h"

namespace wf {

// Registers the start scene (build index 0) and the story scene (build index 1).
void RegisterAppScenes(Engine& engine);

// The scene builders; each assembles its scene in code from the components.
void BuildStartScene(Engine& engine, SceneObject& root);
void BuildStoryScene(Engine& engine, SceneObject& root);

}  // namespace wf
