#include "scenes/AppScenes.h"

#include "scenes/SceneIndex.h"
#include "scenes/SceneLayouts.h"
#include "scenes/SceneParts.h"

namespace wf {

void RegisterAppScenes(Engine& engine) {
    engine.RegisterScene(kStartSceneIndex, "Start", BuildStartScene);
    engine.RegisterScene(kStorySceneIndex, "Story", BuildStoryScene);
}

void BuildStartScene(Engine& engine, SceneObject& root) {
    root.AddChild("Canvas");
    AddFirstRun(engine, root);
    AddStoriesList(engine, root);
    LayOutStartScene(engine, root);
}

void BuildStoryScene(Engine& engine, SceneObject& root) {
    root.AddChild("AR Session").SetTag("XRController");
    root.AddChild("Main Camera").SetTag("MainCamera");
    root.AddChild("Directional Light");
    root.AddChild("Canvas");
    AddStorySelection(engine, root);
    AddAugmentedReality(engine, root);
    AddSunlight(engine, root);
    AddPlayback(engine, root);
    LayOutStoryScene(engine, root);
}

}  // namespace wf
